#include "panes/CHalyxContactsWnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QWheelEvent>

#include "base/WriteLog.h"
#include "contacts/CContactStore.h"
#include "controls/CHalyxCustomEdit.h"
#include "desktop/SpokenNotice.h"
#include "lists/CHalyxContactsTreeCtrl.h"
#include "lists/ContactsTreeLayout.h"
#include "paneids/PaneKind.h"
#include "panes/ContactsPaneRules.h"
#include "platform/MessageLoop.h"
#include "platform/MessageTarget.h"
#include "platform/StringTable.h"
#include "popups/HistoryTexts.h"
#include "profile/WinLayout.h"
#include "resources/Resources.h"
#include "router/MainFrameMessages.h"

CHalyxContactsWnd::CHalyxContactsWnd(CContactStore* store, QWidget* parent,
                                     const PointerSource& pointer)
    : CListenerPane(kContactsKind, parent), store_(store), pointer_(pointer) {
    SetTitle(QString::fromStdString(PaneTitle(kPaneContacts)));
    SetMinSize(300, 200);
    SetMaxSize(400, 400);
}

CHalyxContactsWnd::~CHalyxContactsWnd() = default;

bool CHalyxContactsWnd::Create(const WinLayout* layout, const TargetHandle& mainWindow) {
    mainWindow_ = mainWindow;
    if (layout != nullptr) {
        SetKind(ContactsKindFromLayout(*layout));
    }
    speedDialIcon_ = Resources::Image(kSpeedDialIcon);
    contactsIcon_ = Resources::Image(kContactsIcon);
    ShowKindIcon();

    search_ = new CSearchTextBox(this);
    search_->setObjectName("searchBox");
    search_->SetFontSize(kSearchFontSize);
    search_->SetInnerId(kIdSearchEdit);
    if (!search_->Create(Resources::String(StringId::kSearchTip), true, QRect(0, 0, 10, 10),
                         kIdSearchBox)) {
        return false;
    }
    // The pane sees the messages of all its windows, whichever child they reach.
    qApp->installEventFilter(this);
    button_ = new CHalyxButton(this);
    button_->setObjectName("searchButton");
    button_->setProperty("controlId", kIdSearchButton);
    if (!button_->LoadImage(kSearchPicture)) {
        return false;
    }
    connect(button_, &QPushButton::clicked, this, &CHalyxContactsWnd::OnSearch);
    list_ = new CHalyxContactsList(this, pointer_);
    if (!list_->Create(
            store_, [this] { return Kind(); }, mainWindow)) {
        return false;
    }
    if (CHalyxContactsTreeCtrl* tree = list_->Tree()) {
        // The desktop's bridge of this toolkit does not pass a row's expanded state on when it
        // changes, so a reader would hear nothing at Right and Left: the new state is said.
        tree->SetOpenedListener([this](bool open) {
            SpokenNotice::Announce(
                this, Resources::String(open ? StringId::kExpanded : StringId::kCollapsed));
        });
    }
    for (QWidget* child : {static_cast<QWidget*>(search_), static_cast<QWidget*>(button_),
                           static_cast<QWidget*>(list_)}) {
        child->show();
    }
    ShowKindIcon();
    // The notice lies on the tree it stands for: a reader hears it from its spoken notice and
    // from the tree's description, never as a loose line of the pane, which a reader says with
    // the pane's name each time the focus enters it, before the notice says it again.
    QWidget* tree = list_->Tree();
    notice_ = new QLabel(tree != nullptr ? tree : static_cast<QWidget*>(list_));
    notice_->setObjectName("searchNotice");
    notice_->setTextFormat(Qt::PlainText);
    notice_->setWordWrap(true);
    notice_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    notice_->hide();
    if (store_ != nullptr) {
        store_->SetCurrentSource(static_cast<unsigned>(ContactSourceOfKind(Kind())));
    }
    RefreshContacts();
    created_ = true;
    Layout();
    return true;
}

void CHalyxContactsWnd::ShowKindIcon() {
    SetTitleIcon(Kind() == kSpeedDialKind ? speedDialIcon_ : contactsIcon_);
    // The search box and its button name what they search: the kind's source.
    const StringId name = Kind() == kSpeedDialKind ? StringId::kSearchSpeedDial
                          : Kind() == kLdapKind    ? StringId::kSearchDirectory
                                                   : StringId::kSearchTip;
    const QString text = Resources::String(name);
    if (search_) {
        search_->setAccessibleName(text);
        if (search_->Inner() != nullptr) {
            search_->Inner()->setAccessibleName(text);
        }
    }
    if (button_) {
        button_->SetText(text);
    }
    // The results are named by the mode that shows them, as the console's menu names it.
    if (CHalyxContactsTreeCtrl* tree = list_ ? list_->Tree() : nullptr) {
        tree->setAccessibleName(
            Resources::String(Kind() == kSpeedDialKind ? StringId::kSpeedDialHover
                              : Kind() == kLdapKind    ? StringId::kDirectoryName
                                                       : StringId::kContactsHover));
    }
}

TargetHandle CHalyxContactsWnd::NoticeTarget() {
    if (!notices_) {
        MessageLoop* loop = MessageLoop::Current();
        if (loop == nullptr) {
            return {};
        }
        notices_ = std::make_unique<MessageTarget>(*loop, [this](Message& message) -> int64_t {
            if (message.code == WM_CONTACTS_LOADED) {
                return OnContactsLoaded(static_cast<int>(message.wParam));
            }
            return 0;
        });
    }
    return notices_->Handle();
}

std::string CHalyxContactsWnd::SearchText() const {
    return search_ ? search_->Text().toStdString() : std::string();
}

void CHalyxContactsWnd::OnSearch() {
    Search(true);
}

void CHalyxContactsWnd::Search(bool told) {
    const std::string text = SearchText();
    if (SearchLoadsSpeedDial(Kind(), text) && mainWindow_) {
        mainWindow_.Send(Message(WM_MF_LOAD_SPEED_DIAL));
    }
    if (list_) {
        list_->Search(text);
    }
    if (ShowSearchNotice()) {
        if (told) {
            TellDirectoryFound();
        }
    } else if (told && !noticeSpoken_ && notice_ && !notice_->isHidden()) {
        // The operator's search cannot run: each one is answered with why.
        SpokenNotice::Announce(this, notice_->text());
        noticeSpoken_ = true;
    }
}

void CHalyxContactsWnd::TellDirectoryFound() {
    // Results still on their way are told when they come.
    if (Kind() != kLdapKind || store_ == nullptr || !list_ ||
        store_->IsLoadPending(CContactStore::kLdapSource)) {
        return;
    }
    const size_t found = ContactsTreeSourceSize(*store_, list_->FilterActive());
    if (found == 0 && !notice_->isHidden()) {
        // The notice says that nobody matched; it is heard once for this search too.
        if (!noticeSpoken_) {
            SpokenNotice::Announce(this, notice_->text());
        }
        return;
    }
    const std::string count = std::to_string(found);
    const std::string words = found == 0   ? strings::Load(StringId::kNoContactFound)
                              : found == 1 ? strings::Load(StringId::kOneContactFound)
                                           : strings::Load(StringId::kContactsFound, {count});
    SpokenNotice::Announce(this, QString::fromStdString(words));
}

bool CHalyxContactsWnd::ShowSearchNotice() {
    noticeSpoken_ = false;
    if (!notice_) {
        return true;
    }
    if (Kind() == kContactsKind && store_ != nullptr && !store_->IsAddressBookAvailable()) {
        // Finding nobody would read as a search that failed: there is nothing to search.
        ShowSearchNotice(Resources::String(StringId::kNoAddressBook));
        return false;
    }
    const LdapSearch::Readiness readiness = Kind() == kLdapKind && store_ != nullptr
                                                ? store_->DirectoryReadiness()
                                                : LdapSearch::Readiness::Ready;
    if (readiness == LdapSearch::Readiness::Ready) {
        if (Kind() == kLdapKind && store_ != nullptr &&
            store_->IsLoadPending(CContactStore::kLdapSource)) {
            // The directory's answer is not in yet: finding nobody now would be a wrong word.
            HideSearchNotice();
            return true;
        }
        // What the operator searched for, as the search reads it: blanks around it do not count.
        const std::string searched = TrimBlanks(SearchText());
        const bool nobody = !searched.empty() && list_ && store_ != nullptr &&
                            ContactsTreeSourceSize(*store_, list_->FilterActive()) == 0;
        if (!nobody) {
            HideSearchNotice();
            return true;
        }
        ShowSearchNotice(
            QString::fromStdString(strings::Load(StringId::kNoContactMatch, {searched})));
        return true;
    }
    const bool noServer = readiness == LdapSearch::Readiness::NoServer;
    WriteLog("[CONTACTS] Directory search not run: %s\n",
             noServer ? "no LDAP server is set" : "no name or number attribute is set");
    ShowSearchNotice(Resources::String(noServer ? StringId::kNoDirectoryServer
                                                : StringId::kNoDirectoryAttributes));
    return false;
}

void CHalyxContactsWnd::ShowSearchNotice(const QString& text) {
    // The notice is drawn over the tree, where a reader never looks: it is spoken once as it
    // comes, and the tree it empties is described by it.
    const bool news = notice_->isHidden() || notice_->text() != text;
    notice_->setText(text);
    Layout();
    notice_->show();
    notice_->raise();
    if (CHalyxContactsTreeCtrl* tree = list_ ? list_->Tree() : nullptr) {
        tree->setAccessibleDescription(text);
    }
    if (news && speakNotices_) {
        SpokenNotice::Announce(this, text);
        noticeSpoken_ = true;
    } else if (news && !noticeQueued_) {
        // An activation: the frame may give the pane another kind, hide it, or activate it again
        // right after (every pane, a closed one too, is left when the cards take the keyboard,
        // as they do when a menu closes before the pane opens): only the notice the pane then
        // shows is news to the operator, once.
        noticeQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            noticeQueued_ = false;
            if (isVisible() && notice_ && !notice_->isHidden()) {
                SpokenNotice::Announce(this, notice_->text());
                noticeSpoken_ = true;
            }
        });
    }
}

void CHalyxContactsWnd::HideSearchNotice() {
    notice_->hide();
    if (CHalyxContactsTreeCtrl* tree = list_ ? list_->Tree() : nullptr) {
        tree->setAccessibleDescription(QString());
    }
}

void CHalyxContactsWnd::SetActive(int active, int redraw) {
    ShowKindIcon();
    if (Kind() != selectedForKind_ && search_) {
        // The text kept from the other mode is selected, as the keyboard finds it when it
        // comes back from the menu the mode was chosen in.
        search_->SelectText();
        selectedForKind_ = Kind();
    }
    if (store_ != nullptr) {
        const ContactsActivation activation =
            ActivateContactsKind(Kind(), store_->GetCurrentSource(), std::string());
        if (activation.resetScroll && list_ && list_->ScrollBar() != nullptr) {
            list_->ScrollBar()->SetPos(0, true);
        }
        store_->SetCurrentSource(static_cast<unsigned>(activation.source));
    }
    // A pane that opens tells its notice once more: what it said before it closed was heard
    // then, and a reader no longer reads it from the pane.
    if (!isVisible() && notice_) {
        HideSearchNotice();
    }
    // The search applies to the new source, and fetches the speed dial when nothing is searched.
    speakNotices_ = false;
    Search(false);
    speakNotices_ = true;
    CListenerPane::SetActive(active, redraw);
    if (redraw != 0) {
        RefreshContacts();
    }
}

void CHalyxContactsWnd::OnDisconnected(int32_t /*cause*/) {
    if (store_ == nullptr) {
        return;
    }
    store_->ClearSource(CContactStore::kSpeedDialSource);
    if (Kind() == kSpeedDialKind) {
        RefreshContacts();
    }
}

void CHalyxContactsWnd::RefreshContacts() {
    if (list_) {
        list_->Refresh();
    }
}

int CHalyxContactsWnd::OnContactsLoaded(int source) {
    if (store_ == nullptr) {
        return 0;
    }
    // The loader's list becomes the source's here, on the GUI thread, before anything is drawn.
    store_->TakeLoadedSource(source);
    if (ContactsLoadConcernsKind(Kind(), source) && list_ && list_->Tree() != nullptr) {
        list_->Tree()->RebuildRows();
        list_->Tree()->update();
        if (ShowSearchNotice()) {
            TellDirectoryFound();
        }
    }
    return 0;
}

void CHalyxContactsWnd::resizeEvent(QResizeEvent* event) {
    CListenerPane::resizeEvent(event);
    Layout();
}

void CHalyxContactsWnd::wheelEvent(QWheelEvent* event) {
    if (list_ && search_ && !search_->HasFocus()) {
        list_->Wheel(event->angleDelta().y());
    }
    event->accept();
}

bool CHalyxContactsWnd::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::KeyPress && type != QEvent::Wheel) {
        return CListenerPane::eventFilter(watched, event);
    }
    auto* window = qobject_cast<QWidget*>(watched);
    if (!search_ || window == nullptr || (window != this && !isAncestorOf(window))) {
        return CListenerPane::eventFilter(watched, event);
    }
    const bool inBox = window == search_ || search_->isAncestorOf(window);
    const bool focused = search_->HasFocus();
    if (type == QEvent::MouseMove) {
        if (!inBox && !focused && search_->IsHovered()) {
            search_->SetHover(false);
            search_->repaint();
        }
    } else if (type == QEvent::KeyPress && inBox && focused) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnSearch();
            return true;
        }
    } else if (type == QEvent::Wheel && inBox && !focused) {
        // The list scrolls; the one-line box has nothing to scroll.
        if (list_) {
            list_->Wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        }
        return true;
    }
    return CListenerPane::eventFilter(watched, event);
}

void CHalyxContactsWnd::Layout() {
    if (!created_) {
        return;
    }
    const QRect content = ContentRect();
    const int right = content.left() + content.width();
    const int bottom = content.top() + content.height();
    button_->move(right - button_->width() - 3, content.top() + 20);
    const int buttonBottom = button_->y() + button_->height();
    const int boxHeight = search_->height();
    search_->setGeometry(content.left() + 3, buttonBottom - boxHeight,
                         std::max(1, button_->x() - 3 - (content.left() + 3)), boxHeight);
    list_->setGeometry(content.left() + 3, buttonBottom + 10, std::max(1, content.width() - 6),
                       std::max(1, bottom - (buttonBottom + 10) - 3));
    if (notice_) {
        // Over the top of the (empty) list, where the results would be; the tree lies at the
        // list's corner.
        const int width = std::max(1, list_->width() - 16);
        notice_->setGeometry(8, 8, width,
                             std::min(notice_->heightForWidth(width), list_->height()));
    }
}
