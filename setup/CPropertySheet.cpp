#include "setup/CPropertySheet.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "base/WriteLog.h"
#include "controls/AccessibleEvents.h"
#include "controls/WindowUtilities.h"
#include "resources/Resources.h"
#include "setup/CPropertyPage.h"
#include "setup/SetupAccessibility.h"
#include "setup/SetupDialogs.h"
#include "setup/SetupHost.h"

namespace {

QPushButton* MakeButton(QWidget* parent, QHBoxLayout* row, const QString& text, const char* name) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Enter on a focused button presses it (Enter on a focused Cancel took OK); with the focus
    // in a field it presses the default.
    button->setAutoDefault(true);
    row->addWidget(button);
    return button;
}

QFrame* MakeRule(QWidget* parent) {
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    return rule;
}

}  // namespace

CPropertySheet::CPropertySheet(Mode mode, const QString& caption, SetupHost* host, QWidget* parent)
    : QDialog(parent), mode_(mode), host_(host) {
    setObjectName(mode == Mode::Wizard ? "setupWizard" : "settingsSheet");
    setWindowTitle(caption);
    setModal(true);
    // The toolkit tells the application that the program ends before it closes the windows.
    QCoreApplication::instance()->installEventFilter(this);
    tabs_ = new QTabBar(this);
    tabs_->hide();
    // The pages lie in a plain widget: a stacked widget is a "layered pane" to a reader, which it
    // names before every page the focus enters.
    auto* pages = new QWidget(this);
    pages->setObjectName("pages");
    stack_ = new QStackedLayout(pages);
    stack_->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    if (mode == Mode::Tree) {
        tree_ = new QTreeWidget(this);
        tree_->setObjectName("pageTree");
        tree_->setHeaderHidden(true);
        tree_->setRootIsDecorated(false);
        tree_->setFixedWidth(kTreeWidth);
        tree_->setAccessibleName(Resources::String(StringId::kPageListName));
        captionBar_ = new QLabel(this);
        captionBar_->setObjectName("captionBar");
        QFont bold = captionBar_->font();
        bold.setBold(true);
        captionBar_->setFont(bold);
        captionBar_->setTextFormat(Qt::PlainText);
        auto* right = new QVBoxLayout;
        right->addWidget(captionBar_);
        right->addWidget(MakeRule(this));
        right->addWidget(pages, 1);
        auto* body = new QHBoxLayout;
        body->addWidget(tree_);
        body->addLayout(right, 1);
        layout->addLayout(body, 1);
        ok_ = MakeButton(this, buttons, Resources::String(StringId::kOk), "ok");
        cancel_ = MakeButton(this, buttons, Resources::String(StringId::kCancel), "cancel");
        apply_ = MakeButton(this, buttons, Resources::String(StringId::kApplyButton), "apply");
        apply_->setEnabled(false);
        ok_->setDefault(true);
        connect(ok_, &QPushButton::clicked, this, &CPropertySheet::PressOk);
        connect(apply_, &QPushButton::clicked, this, &CPropertySheet::PressApply);
        connect(tree_, &QTreeWidget::itemSelectionChanged, this, &CPropertySheet::OnTreeSelection);
        // The desktop's keys for the pages of a dialog turn them wherever the focus is, coming
        // round; a shortcut, so that a list or box with the focus does not take them first.
        struct PageKey {
            QList<QKeySequence> keys;
            int step;
        };
        const PageKey pageKeys[] = {
            {{QKeySequence(Qt::CTRL | Qt::Key_PageDown), QKeySequence(Qt::CTRL | Qt::Key_Tab)}, 1},
            {{QKeySequence(Qt::CTRL | Qt::Key_PageUp),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)},
             -1},
        };
        for (const PageKey& pageKey : pageKeys) {
            auto* shortcut = new QShortcut(this);
            shortcut->setKeys(pageKey.keys);
            shortcut->setContext(Qt::WindowShortcut);
            const int step = pageKey.step;
            connect(shortcut, &QShortcut::activated, this, [this, step] { TurnPage(step); });
        }
    } else {
        auto* header = new QWidget(this);
        header->setObjectName("wizardHeader");
        header->setAutoFillBackground(true);
        QPalette white = header->palette();
        white.setColor(QPalette::Window, Qt::white);
        header->setPalette(white);
        headerTitle_ = new QLabel(header);
        headerTitle_->setObjectName("headerTitle");
        headerTitle_->setTextFormat(Qt::PlainText);
        QFont bold = headerTitle_->font();
        bold.setBold(true);
        headerTitle_->setFont(bold);
        headerSubtitle_ = new QLabel(header);
        headerSubtitle_->setObjectName("headerSubtitle");
        headerSubtitle_->setTextFormat(Qt::PlainText);
        headerPicture_ = new QLabel(header);
        headerPicture_->setObjectName("headerPicture");
        auto* texts = new QVBoxLayout;
        texts->addWidget(headerTitle_);
        texts->addWidget(headerSubtitle_);
        auto* headerRow = new QHBoxLayout(header);
        headerRow->addLayout(texts, 1);
        headerRow->addWidget(headerPicture_);
        layout->addWidget(header);
        layout->addWidget(MakeRule(this));
        layout->addWidget(pages, 1);
        back_ = MakeButton(this, buttons, Resources::String(StringId::kBackButton), "back");
        next_ = MakeButton(this, buttons, Resources::String(StringId::kNextButton), "next");
        finish_ = MakeButton(this, buttons, Resources::String(StringId::kFinishButton), "finish");
        cancel_ = MakeButton(this, buttons, Resources::String(StringId::kCancel), "cancel");
        connect(back_, &QPushButton::clicked, this, &CPropertySheet::PressBack);
        connect(next_, &QPushButton::clicked, this, &CPropertySheet::PressNext);
        connect(finish_, &QPushButton::clicked, this, &CPropertySheet::PressFinish);
        SetWizardButtons(0);
    }
    connect(cancel_, &QPushButton::clicked, this, &CPropertySheet::PressCancel);
    layout->addWidget(MakeRule(this));
    layout->addLayout(buttons);
}

CPropertySheet::~CPropertySheet() = default;

const SetupDialogs& CPropertySheet::Dialogs() const {
    return host_ != nullptr ? host_->Dialogs() : plainDialogs_;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    page->setParent(stack_->parentWidget());
    page->Attach(this);
    pages_.push_back(page);
    stack_->addWidget(page);
    // A page's fields come into the window's Tab order after the buttons made with the sheet:
    // the buttons go back behind them, so Tab runs from the tree (or the header) through the page
    // to the buttons, in the order they stand: OK, Cancel, Apply; Back, Next, Finish, Cancel.
    const std::vector<QPushButton*> buttons =
        IsWizard() ? std::vector<QPushButton*>{back_, next_, finish_, cancel_}
                   : std::vector<QPushButton*>{ok_, cancel_, apply_};
    for (QPushButton* button : buttons) {
        if (button != nullptr && previousInFocusChain() != button) {
            QWidget::setTabOrder(previousInFocusChain(), button);
        }
    }
    if (tree_ != nullptr) {
        auto* item = new QTreeWidgetItem(tree_, QStringList{page->Caption()});
        item->setData(0, Qt::UserRole, static_cast<int>(pages_.size()) - 1);
    }
}

int CPropertySheet::DoModal() {
    result_ = kIdCancel;
    if (!Start()) {
        return kIdCancel;
    }
    Dialogs().RunModal(*this);
    return result_;
}

bool CPropertySheet::Start() {
    return active_ >= 0 || ActivatePage(0, false);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    return GetPage(active_);
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
    const auto found = std::find(pages_.begin(), pages_.end(), page);
    return found == pages_.end() ? -1 : static_cast<int>(found - pages_.begin());
}

bool CPropertySheet::SetActivePage(int index) {
    return ActivatePage(index, true);
}

bool CPropertySheet::SetActivePage(CPropertyPage* page) {
    return ActivatePage(GetPageIndex(page), true);
}

bool CPropertySheet::ActivatePage(int index, bool leaveCurrent) {
    CPropertyPage* page = GetPage(index);
    if (page == nullptr) {
        return false;
    }
    if (index == active_) {
        return true;
    }
    CPropertyPage* current = GetActivePage();
    if (leaveCurrent && current != nullptr && !current->OnKillActive()) {
        return false;
    }
    // A wizard's keys for Next and Back leave the focus in the page that goes. The pages' layout
    // would hand it to the new page itself where that has no field (the summary): a reader
    // then reads the whole page as the group it entered, and hears it again from its notice.
    // The focus leaves the old page first; FocusFirstField puts it where it belongs.
    QPointer<QWidget> leftFocus;
    if (IsWizard() && current != nullptr && focusWidget() != nullptr &&
        current->isAncestorOf(focusWidget())) {
        leftFocus = focusWidget();
        leftFocus->clearFocus();
    }
    const int previous = active_;
    active_ = index;
    stack_->setCurrentWidget(page);
    if (!page->IsInitialized()) {
        page->MarkInitialized();
        page->OnInitDialog();
    }
    if (!page->OnSetActive()) {
        active_ = previous;
        if (current != nullptr) {
            stack_->setCurrentWidget(current);
        }
        ShowPageTexts(current);
        if (leftFocus != nullptr && focusWidget() == nullptr) {
            leftFocus->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }
    ShowPageTexts(page);
    // A wizard page is reached by Next, Back or Enter with the focus on a page that is gone
    // now, or on no field at all: what is typed next belongs in the new page's first field.
    // The tree leaves the focus in the tree, but for the first page.
    if (IsWizard() || previous < 0) {
        FocusFirstField(page);
    }
    // What a page shows out of the focus (the wizard's summary) is spoken once the focus has
    // settled, which a reader speaks first.
    const QString summary = page->SpokenSummary();
    if (!summary.isEmpty()) {
        AnnounceFromSettings(this, page->accessibleName(), summary);
    }
    return true;
}

void CPropertySheet::FocusFirstField(CPropertyPage* page) {
    const QWidget* focus = focusWidget();
    // The page itself is no field: a reader would read it whole as a group.
    if (focus != nullptr && focus != page && page->isAncestorOf(focus) &&
        focus->isVisibleTo(page)) {
        return;
    }
    if (QWidget* first = FirstTabStopIn(page)) {
        // The focus first, then the selection a Tab makes in a box: a reader that hears the
        // selection first takes it for all there is, and says neither the page nor the field.
        first->setFocus(Qt::OtherFocusReason);
        if (auto* box = qobject_cast<QLineEdit*>(first)) {
            box->selectAll();
        }
        return;
    }
    // A page without fields leaves the keyboard on the button that goes on, so Enter (which
    // presses a focused button) never lands on Cancel.
    for (QPushButton* button : {finish_, next_}) {
        if (button != nullptr && button->isVisibleTo(this) && button->isEnabled()) {
            button->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void CPropertySheet::ShowPageTexts(CPropertyPage* page) {
    if (tree_ != nullptr) {
        const QSignalBlocker block(tree_);
        QTreeWidgetItem* item = tree_->topLevelItem(active_);
        tree_->setCurrentItem(item);
        captionBar_->setText(page != nullptr ? page->Caption() : QString());
    }
    if (IsWizard() && page != nullptr) {
        setWindowTitle(page->Title());
        headerTitle_->setText(page->HeaderTitle());
        headerSubtitle_->setText(page->HeaderSubtitle());
    }
    if (page != nullptr) {
        // A reader names the page as the focus enters it: by the wizard's line for the page (its
        // banner is the same on every page), or by the page's caption in the tree.
        const QString name = IsWizard() && !page->HeaderSubtitle().isEmpty()
                                 ? page->HeaderSubtitle()
                                 : page->Caption();
        accessible_events::Rename(page, name);
    }
}

void CPropertySheet::OnTreeSelection() {
    const QTreeWidgetItem* item = tree_->currentItem();
    const int index = item != nullptr ? item->data(0, Qt::UserRole).toInt() : -1;
    if (index != active_ && !ActivatePage(index, true)) {
        ShowPageTexts(GetActivePage());
    }
}

void CPropertySheet::TurnPage(int step) {
    const int count = GetPageCount();
    if (count == 0 || closing_ || saving_) {
        return;
    }
    const int index = ((active_ + step) % count + count) % count;
    if (index == active_) {
        return;
    }
    // As a click in the tree does, the keys leave the page's fields to Tab: a focus in the page
    // that goes goes to the tree, on the new page's line, where the next Tab enters the page. It
    // moves before the page hides, which would otherwise hand it on by itself to whatever comes
    // next in the chain, unheard, while the pages change over.
    const CPropertyPage* current = GetActivePage();
    const QPointer<QWidget> focus = focusWidget();
    const bool inPage = focus != nullptr && current != nullptr && current->isAncestorOf(focus);
    if (inPage) {
        const QSignalBlocker block(tree_);
        tree_->setCurrentItem(tree_->topLevelItem(index));
        tree_->setFocus(Qt::OtherFocusReason);
    }
    if (!ActivatePage(index, true)) {
        // The page kept the keyboard (it said why and may have put the focus on the field).
        ShowPageTexts(GetActivePage());
        if (inPage && focus != nullptr && focusWidget() == tree_) {
            focus->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    const QWidget* now = focusWidget();
    if (now == nullptr || !now->isVisible()) {
        tree_->setFocus(Qt::OtherFocusReason);
    }
}

void CPropertySheet::SetWizardButtons(int buttons) {
    wizardButtons_ = buttons;
    if (!IsWizard()) {
        return;
    }
    back_->setEnabled((buttons & kBack) != 0);
    const bool finish = (buttons & kFinish) != 0;
    finish_->setVisible(finish);
    finish_->setDefault(finish);
    next_->setVisible(!finish);
    next_->setEnabled((buttons & kNext) != 0);
    next_->setDefault(!finish);
}

void CPropertySheet::SetHeaderPicture(const QImage& picture) {
    if (headerPicture_ != nullptr) {
        headerPicture_->setPixmap(QPixmap::fromImage(picture));
    }
}

QWidget* CPropertySheet::GetTabControl() const {
    return tabs_;
}

void CPropertySheet::SetPageModified(CPropertyPage* page, bool modified) {
    if (modified) {
        entered_ = true;
        modified_.insert(page);
    } else {
        modified_.erase(page);
    }
    if (apply_ != nullptr) {
        apply_->setEnabled(!modified_.empty());
    }
}

bool CPropertySheet::IsApplyEnabled() const {
    return apply_ != nullptr && apply_->isEnabled();
}

bool CPropertySheet::ApplyPages() {
    CPropertyPage* current = GetActivePage();
    if (current != nullptr && !current->OnKillActive()) {
        return false;
    }
    for (CPropertyPage* page : pages_) {
        if (page->IsInitialized() && !page->OnApply()) {
            return false;
        }
    }
    modified_.clear();
    if (apply_ != nullptr) {
        apply_->setEnabled(false);
    }
    return true;
}

void CPropertySheet::CancelPages() {
    for (CPropertyPage* page : pages_) {
        if (page->IsInitialized()) {
            page->OnCancel();
        }
    }
}

void CPropertySheet::PressOk() {
    if (closing_ || saving_ || !ApplyPages()) {
        return;
    }
    StartCommit();
}

void CPropertySheet::StartCommit() {
    if (!commit_) {
        OnCommitAnswer(true, QString());
        return;
    }
    saving_ = true;
    EnableButtons(false);
    const QPointer<CPropertySheet> self(this);
    commit_([self](bool saved, const QString& notSaved) {
        if (self) {
            self->OnCommitAnswer(saved, notSaved);
        }
    });
}

void CPropertySheet::OnCommitAnswer(bool saved, const QString& notSaved) {
    if (saving_) {
        saving_ = false;
        EnableButtons(true);
    }
    if (saved) {
        closing_ = true;
        result_ = IsWizard() ? kIdWizardFinish : kIdOk;
        done(result_);
        return;
    }
    // What the operator entered stays in the pages, for another OK once the cause is mended.
    Dialogs().ShowMessage(this, notSaved, SetupDialogs::MessageIcon::Stop);
}

void CPropertySheet::EnableButtons(bool enabled) {
    for (QPushButton* button : {ok_, cancel_, back_, next_, finish_}) {
        if (button != nullptr) {
            button->setEnabled(enabled);
        }
    }
    if (apply_ != nullptr) {
        apply_->setEnabled(enabled && !modified_.empty());
    }
    if (IsWizard() && enabled) {
        SetWizardButtons(wizardButtons_);
    }
}

void CPropertySheet::PressApply() {
    if (!closing_ && !saving_) {
        ApplyPages();
    }
}

void CPropertySheet::PressCancel() {
    // A change being written cannot be called back: its answer decides.
    if (closing_ || saving_) {
        return;
    }
    // What the operator typed into a wizard is not dropped without asking; at the program's end
    // (a logout, SIGTERM) nobody is there to answer, and the question would keep it from ending.
    if (IsWizard() && entered_ && !programEnding_ &&
        !Dialogs().Ask(this, Resources::String(StringId::kDiscardQuestion))) {
        return;
    }
    closing_ = true;
    CancelPages();
    result_ = kIdCancel;
    done(kIdCancel);
}

void CPropertySheet::reject() {
    PressCancel();
}

bool CPropertySheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit &&
        !programEnding_) {
        programEnding_ = true;
        WriteLog("[MAIN] The program ends: the open settings window closes as cancelled\n");
    }
    return QDialog::eventFilter(watched, event);
}

void CPropertySheet::PressBack() {
    CPropertyPage* current = GetActivePage();
    if (closing_ || saving_ || active_ <= 0 || (wizardButtons_ & kBack) == 0 ||
        !current->OnKillActive()) {
        return;
    }
    ActivatePage(active_ - 1, false);
}

void CPropertySheet::PressNext() {
    CPropertyPage* current = GetActivePage();
    if (closing_ || saving_ || current == nullptr || active_ + 1 >= GetPageCount() ||
        (wizardButtons_ & kNext) == 0 || !current->OnKillActive()) {
        return;
    }
    ActivatePage(active_ + 1, false);
}

void CPropertySheet::PressFinish() {
    CPropertyPage* current = GetActivePage();
    if (closing_ || saving_ || (wizardButtons_ & kFinish) == 0 ||
        (current != nullptr && !current->OnKillActive())) {
        return;
    }
    // Finish waits for its answer as OK does.
    StartCommit();
}
