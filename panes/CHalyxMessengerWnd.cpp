#include "panes/CHalyxMessengerWnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "alerts/CIncomingAlertWnd.h"
#include "base/WriteLog.h"
#include "callcontrol/DecodeHtmlEntities.h"
#include "calls/CCallManager.h"
#include "controls/AccessibleRowList.h"
#include "controls/CHalyxButton.h"
#include "controls/CHalyxCustomEdit.h"
#include "controls/CHalyxScrollBar.h"
#include "controls/CLabel.h"
#include "controls/ShownText.h"
#include "controls/WindowUtilities.h"
#include "desktop/SpokenNotice.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CDialPadWnd.h"
#include "keys/ConsoleKeys.h"
#include "lists/CFilteredMsgHistoryList.h"
#include "lists/ListScrolling.h"
#include "paneids/FrameIds.h"
#include "paneids/PaneKind.h"
#include "panes/MessengerRules.h"
#include "platform/Clock.h"
#include "platform/MessageTarget.h"
#include "platform/StringTable.h"
#include "popups/HistoryTexts.h"
#include "profile/DialRules.h"
#include "profile/WinConfig.h"
#include "resources/Resources.h"
#include "router/MainFrameMessages.h"

namespace {

constexpr int kDialPadPicture = 505;
constexpr int kDialPadAltPicture = 593;
constexpr int kSendPicture = 526;
constexpr int kSendAltPicture = 670;
// Arial's metric twin.
const QString kFace = QStringLiteral("Liberation Sans");
const QColor kInkColour(7, 33, 49);

QFont LabelFont() {
    QFont font(kFace);
    font.setPointSize(12);
    return font;
}

int RightOf(const QRect& r) {
    return r.x() + r.width();
}

int BottomOf(const QRect& r) {
    return r.y() + r.height();
}

QRect FromEdges(int left, int top, int right, int bottom) {
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

std::string ToStd(const QString& text) {
    return text.toStdString();
}

}  // namespace

CHalyxMessengerWnd::CHalyxMessengerWnd(CCallManager* manager, MessageLoop& loop, WinConfig* config,
                                       const DialRules* rules, CHistoryManager* history,
                                       QWidget* parent)
    : CListenerPane(kPaneSendIm, parent),
      manager_(manager),
      clock_(loop.GetClock()),
      config_(config),
      rules_(rules),
      history_(history),
      target_(
          std::make_unique<MessageTarget>(loop, [this](Message& m) { return HandleMessage(m); })),
      timers_([this](uint32_t id) { OnTimer(id); }),
      lists_(*this, *this, timers_, history),
      delivery_(*this, history, [this] { return Directory(); }) {
    SetTitle(QString::fromStdString(PaneTitle(kPaneSendIm)));
    if (history_ != nullptr) {
        loadListener_ = history_->AddLoadListener([this] {
            if (created_) {
                RefreshLists();
            }
        });
    }
    SetMinSize(300, 300);
    SetMaxSize(400, 400);
    setObjectName("Messenger");
}

CHalyxMessengerWnd::~CHalyxMessengerWnd() {
    if (history_ != nullptr) {
        history_->RemoveLoadListener(loadListener_);
    }
    // The alerts still open stand for this pane's messages: they go with it rather than wait for
    // their own time to close. (Each takes itself off the list as it goes.)
    while (!openAlerts_->IsEmpty()) {
        delete openAlerts_->Alerts().back();
    }
    // The pad is a window of its own; it goes before the pane's children.
    dialPad_.reset();
    target_.reset();
}

TargetHandle CHalyxMessengerWnd::Handle() const {
    return target_ ? target_->Handle() : TargetHandle();
}

bool CHalyxMessengerWnd::Create(const TargetHandle& mainWindow) {
    if (RegisterWndClass("WVXWndClass", 0, Qt::ArrowCursor, QBrush(palette().window())).empty()) {
        WriteLog("ERROR - Failed to register %s\n", "WVXWndClass");
        return false;
    }
    mainWindow_ = mainWindow;
    alerts_.SetMainWindow(mainWindow);

    address_ = new CAddressTextBox(this);
    address_->setObjectName("messengerAddress");
    address_->SetInnerId(kIdAddressEdit);
    address_->SetFaceName(kFace);
    if (!address_->Create(Resources::String(StringId::kAddressName), true, QRect(0, 0, 1, 1),
                          kIdAddressBox)) {
        return false;
    }
    dialPad_ = std::make_unique<MessengerDialPad>(*this, target_->Handle());
    dialPad_->SetAddressBox(address_);

    const auto makeButton = [this](int id, const char* name, StringId tip, int picture, int alt,
                                   const QRect& rect) {
        auto* button = new CHalyxButton(this);
        SetControlId(button, id);
        button->setObjectName(name);
        // The tool tip and the accessible name say what the button does.
        button->SetText(Resources::String(tip));
        button->setGeometry(rect);
        button->LoadImage(picture);
        button->LoadAltImage(alt);
        button->SetDisabled(true);
        button->show();
        return button;
    };
    dialPadButton_ = makeButton(kIdDialPadButton, "messengerDialPad", StringId::kDialPad,
                                kDialPadPicture, kDialPadAltPicture, QRect(0, 0, 34, 32));
    connect(dialPadButton_, &CHalyxButton::clicked, this, &CHalyxMessengerWnd::OnDialPadButton);
    send_ = makeButton(kIdSendButton, "messengerSend", StringId::kSendMessageTip, kSendPicture,
                       kSendAltPicture, QRect(0, 0, 20, 20));
    connect(send_, &CHalyxButton::clicked, this, &CHalyxMessengerWnd::OnSend);
    // Both buttons are keyboard stops: a grey one drops out of the round by itself.
    dialPadButton_->SetTabStop(true);
    send_->SetTabStop(true);

    message_ = new CAddressTextBox(this);
    message_->setObjectName("messengerMessage");
    message_->SetInnerId(kIdMessageEdit);
    message_->SetFaceName(kFace);
    message_->SetMultiLine(true);
    message_->SetLinkMode(true);
    if (!message_->Create(Resources::String(StringId::kMessageName), true, QRect(0, 0, 1, 1),
                          kIdMessageBox)) {
        return false;
    }

    if (!lists_.Create(mainWindow, clock_, [this] { RefreshLists(); })) {
        return false;
    }
    const bool made = lists_.PartyListMade();

    // Why a message did not go out, in the band above the address box.
    notice_ = new CLabel(this);
    notice_->setObjectName("messengerNotice");
    notice_->Create(QString(), Qt::AlignLeft | Qt::AlignVCenter, QRect(0, 0, 1, 1), 0);
    notice_->SetFontName(kFace);
    notice_->SetFontSize(8);
    notice_->SetTextColor(QColor(255, 0, 0));
    notice_->SetBkColor(Qt::white);
    notice_->SetWordWrap(true);
    notice_->hide();

    created_ = true;
    delivery_.SetReady();
    Layout();
    return made;
}

// ---- layout and painting ----

void CHalyxMessengerWnd::resizeEvent(QResizeEvent* event) {
    CListenerPane::resizeEvent(event);
    Layout();
}

void CHalyxMessengerWnd::Layout() {
    if (!created_) {
        return;
    }
    const QRect c = ContentRect();
    const int right = RightOf(c);
    dialPadButton_->move(right - dialPadButton_->width() - 3, c.top() + 30);
    const int buttonBottom = BottomOf(dialPadButton_->geometry());
    // The box begins where it always did, or past a longer label of the operator's language.
    const int labelRight =
        c.left() + 3 +
        QFontMetrics(LabelFont()).horizontalAdvance(Resources::String(StringId::kAddressLabel));
    const int addressLeft = std::max(c.left() + 30, labelRight + 3);
    address_->setGeometry(
        FromEdges(addressLeft, buttonBottom - 20, dialPadButton_->x() - 3, buttonBottom));
    const int messageTop = BottomOf(address_->geometry()) + 10;
    message_->setGeometry(c.left() + 5, messageTop,
                          std::max(0, right - send_->width() - c.left() - 11), 70);
    const QRect m = message_->geometry();
    send_->move(RightOf(m) + 3, BottomOf(m) - send_->height());
    // Beside the pane's title, never over it, on two lines down to the dial-pad button.
    const int noticeLeft = std::max(c.left() + 3, RightOf(TitleRect()) + 6);
    notice_->setGeometry(
        FromEdges(noticeLeft, c.top() + 2, std::max(noticeLeft, right - 3), c.top() + 28));
    const bool split = history_ != nullptr && !history_->GetSelectedParty().empty();
    LayoutLists(split, false);
}

void CHalyxMessengerWnd::LayoutLists(bool split, bool animate) {
    lists_.Layout(split, animate);
}

void CHalyxMessengerWnd::OnTimer(uint32_t id) {
    if (id == kTimerSlideLists) {
        lists_.OnSlideTimer();
    }
}

int CHalyxMessengerWnd::MessageBoxBottom() const {
    return BottomOf(message_->geometry());
}

void CHalyxMessengerWnd::DrawContent(QPainter& painter) {
    if (!created_) {
        return;
    }
    const QRect c = ContentRect();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFont font = LabelFont();
    painter.setFont(font);
    painter.setPen(kInkColour);
    painter.drawText(QPoint(c.left() + 3, address_->y() + QFontMetrics(font).ascent()),
                     Resources::String(StringId::kAddressLabel));
    painter.setPen(QPen(kInkColour, 2));
    const auto line = [&](int y) { painter.drawLine(c.left() + 3, y, RightOf(c) - 3, y); };
    line(BottomOf(address_->geometry()) + 5);
    line(BottomOf(send_->geometry()) + 5);
    if (const CHalyxHistoryList* list = lists_.MessageList(); list->isVisible()) {
        line(list->y() - (lists_.PartyList()->isVisible() ? 5 : 10));
    }
    painter.restore();
}

// ---- the pane operations ----

int CHalyxMessengerWnd::SetPhoneNumber(const std::string& number, const std::string& /*name*/,
                                       NumberMode mode) {
    WriteLog("[IM] SetPhoneNumber [%s]\n", number.c_str());
    // Return on a message of the lists opens its conversation to answer it: the keyboard goes on
    // to the text, where the answer is written.
    const QWidget* focus = QApplication::focusWidget();
    const bool fromTheLists = lists_.HoldsFocus(focus);
    if (address_ != nullptr) {
        address_->SetText(ShownOneLine(number).Text());
    }
    TellAddressee();
    if ((mode == NumberMode::kWriteTo || fromTheLists) && message_ != nullptr) {
        message_->setFocus(Qt::OtherFocusReason);
    }
    return 1;
}

void CHalyxMessengerWnd::SetActive(int active, int redraw) {
    if (active == 0 && dialPad_) {
        dialPad_->Hide();
    }
    CListenerPane::SetActive(active, redraw);
}

void CHalyxMessengerWnd::ClearHistory() {
    if (history_ != nullptr) {
        // By the history's writer, behind what it is writing; a lock of another process
        // delays it, and a failure is told.
        history_->ClearMessageHistory();
    }
    MessengerLists::Refill(lists_.MessageList());
}

void CHalyxMessengerWnd::RefreshLists() {
    lists_.RefillBoth();
}

void CHalyxMessengerWnd::RefillShownLists() {
    lists_.RefillShown();
}

void CHalyxMessengerWnd::OfferText(const QString& text) {
    message_->SetText(text);
}

void CHalyxMessengerWnd::Announce(const QString& text) {
    SpokenNotice::Announce(this, text);
}

QString CHalyxMessengerWnd::AddressText() const {
    return address_ != nullptr ? address_->Text() : QString();
}

QString CHalyxMessengerWnd::MessageText() const {
    return message_ != nullptr ? message_->Text() : QString();
}

QString CHalyxMessengerWnd::Notice() const {
    return notice_ != nullptr && notice_->isVisible() ? notice_->Text() : QString();
}

void CHalyxMessengerWnd::SetNotice(const QString& text) {
    if (notice_ == nullptr) {
        return;
    }
    const bool news = !text.isEmpty() && (notice_->isHidden() || notice_->Text() != text);
    notice_->SetText(text);
    notice_->setVisible(!text.isEmpty());
    // The notice shows beside the boxes, out of the focus: a reader hears it as it comes.
    if (news) {
        SpokenNotice::Announce(this, text);
    }
}

const WatchDirectory* CHalyxMessengerWnd::Directory() const {
    return config_ != nullptr ? &config_->GetHudConfig() : nullptr;
}

bool CHalyxMessengerWnd::Connected() const {
    return manager_ != nullptr && manager_->Connection().IsConnected();
}

// ---- sending ----

QList<QWidget*> CHalyxMessengerWnd::PaneTabStops() const {
    if (!created_) {
        return CListenerPane::PaneTabStops();
    }
    // The way the eye reads the pane: whom to, the pad beside it, the text, Send, then the
    // conversation and all the messages.
    QList<QWidget*> stops;
    for (QWidget* control :
         {static_cast<QWidget*>(address_->Inner()), static_cast<QWidget*>(dialPadButton_),
          static_cast<QWidget*>(message_->Inner()), static_cast<QWidget*>(send_),
          static_cast<QWidget*>(lists_.PartyList()), static_cast<QWidget*>(lists_.MessageList())}) {
        if (IsTabStop(control)) {
            stops.append(control);
        }
    }
    return stops;
}

bool CHalyxMessengerWnd::eventFilter(QObject* watched, QEvent* event) {
    // Return in the text starts a new line, as it always did; Ctrl+Return sends from either box,
    // as the Send button does (nothing while it is grey).
    if (event->type() == QEvent::KeyPress && created_ &&
        (watched == message_->Inner() || watched == address_->Inner())) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsConsoleKey(*key, ConsoleKey::kSendMessage)) {
            OnSend();
            return true;
        }
    }
    return CListenerPane::eventFilter(watched, event);
}

void CHalyxMessengerWnd::OnSend() {
    if (send_ == nullptr || send_->IsDisabled()) {
        return;
    }
    const std::string typed = ToStd(MessageText());
    const std::string address = TrimBlanks(ToStd(AddressText()));
    if (typed.empty() || address.empty()) {
        return;
    }
    const std::string wire = FixUpWireText(ToCrLf(typed));
    const std::string target = rules_ != nullptr ? rules_->Apply(address) : address;
    const HudConfig* own = config_ != nullptr ? &config_->GetHudConfig() : nullptr;
    MessageRecord record = BuildSentRecord(history_ != nullptr ? history_->LastMessageId() + 1 : 1,
                                           own != nullptr ? own->ownDisplayName : std::string(),
                                           own != nullptr ? own->queueSipPhone : std::string(),
                                           address, wire, clock_.WallSeconds());
    const uint64_t requestId =
        manager_ != nullptr ? manager_->SendIM(target, wire, "text", "plain") : 0;
    CompleteSentRecord(record, requestId);
    if (requestId == 0) {
        // Nothing went out: the text stays for another try, and the operator learns why.
        WriteLog("[IM] Message to [%s] not sent\n", target.c_str());
        SetNotice(Resources::String(Connected() ? StringId::kMessageNotSent
                                                : StringId::kMessageNotSentOffline));
        message_->Inner()->setFocus();
        return;
    }
    SetNotice(QString());
    delivery_.Sent(requestId);
    if (history_ != nullptr) {
        history_->AddMessage(record);
        lists_.MessageList()->MarkForRefill();
        lists_.MessageList()->Reload();
        if (!history_->GetSelectedParty().empty()) {
            lists_.PartyList()->MarkForRefill();
            lists_.PartyList()->Reload();
        }
    }
    message_->SetText(QString());
}

// ---- receiving and delivery ----

void CHalyxMessengerWnd::StoreIms(const std::vector<ImEvent>& ims,
                                  const std::shared_ptr<ImTakeAnswer>& answer) {
    std::vector<MessageRecord> records = ArrivedRecords(ims);
    if (records.empty()) {
        return;
    }
    // The history's writer commits them where the GUI thread does not wait; the exchange hears
    // what was committed, and the pane shows it, only once the commit is known.
    history_->AddArrivedMessages(
        std::move(records),
        [answer, pane = QPointer<CHalyxMessengerWnd>(this)](const std::vector<uint64_t>& ids) {
            for (size_t i = 0; i < ids.size(); ++i) {
                if (ids[i] != 0) {
                    answer->MarkTaken(i);
                }
            }
            if (pane) {
                pane->ShowArrived(ids);
            }
        });
}

std::vector<MessageRecord> CHalyxMessengerWnd::ArrivedRecords(const std::vector<ImEvent>& ims) {
    if (ims.empty()) {
        return {};
    }
    if (history_ == nullptr || !created_) {
        // Nowhere to keep them: the exchange must not hear that they were taken.
        WriteLog("[IM] %zu messages not taken: no message history\n", ims.size());
        return {};
    }
    // The stamp is the clock's; the history lists the messages in the order they came.
    const int64_t now = clock_.WallSeconds();
    const std::string ownName =
        config_ != nullptr ? config_->GetHudConfig().ownDisplayName : std::string();
    std::vector<MessageRecord> records;
    records.reserve(ims.size());
    for (const ImEvent& im : ims) {
        // No id proposed: the store numbers them (from their rows, with the writer) without
        // asking history.db here, where a commit under way would hold the GUI thread.
        records.push_back(BuildReceivedRecord(0, im, now, ownName));
    }
    return records;
}

void CHalyxMessengerWnd::ShowArrived(const std::vector<uint64_t>& ids) {
    size_t kept = 0;
    size_t repeated = 0;
    uint64_t newestId = 0;
    for (const uint64_t id : ids) {
        if (id == CHistoryManager::kRepeatedMessage) {
            ++repeated;
        } else if (id != 0) {
            ++kept;
            newestId = id;
        }
    }
    if (repeated > 0) {
        WriteLog("[IM] %zu messages came again: taken, and not shown twice\n", repeated);
    }
    if (kept + repeated < ids.size()) {
        WriteLog("[IM] %zu messages not taken: they could not be stored\n",
                 ids.size() - kept - repeated);
    }
    if (kept == 0) {
        return;
    }
    RefillShownLists();
    // The alert shows the message as the store keeps it.
    MessageRecord newest;
    if (history_->FindMessage(newestId, newest) != 0) {
        alerts_.Add(newest, static_cast<int>(kept));
        NotifyArrived(newest, kept);
    }
}

void CHalyxMessengerWnd::NotifyArrived(const MessageRecord& newest, size_t count) {
    // The sender as the lists show it: a notice or a reader says the number as it dials.
    const ShownString sender = ShownParty(ShownName(newest.sender), newest.sender.userPart);
    // More of the text than a notice holds, so that its cut shows.
    const ShownString body = ShownText(newest.body, DesktopNotifier::kMaxTextChars + 1);
    if (count == 1) {
        NotifyDesktop(DesktopNotifier::Kind::Message,
                      OwnText(StringId::kNewMessageNotice, {sender}), body);
    } else {
        NotifyDesktop(DesktopNotifier::Kind::Message,
                      OwnText(StringId::kNewMessagesNotice, {OwnText(QString::number(count))}),
                      Labelled(sender, body));
    }
}

void CHalyxMessengerWnd::OnImResponse(const uint64_t* messageId, const IntPairEvent& result) {
    delivery_.OnImResponse(messageId, result);
}

void CHalyxMessengerWnd::OnImTaken(uint64_t requestId) {
    delivery_.OnImTaken(requestId);
}

void CHalyxMessengerWnd::OnImNotSent(uint64_t requestId, const CodeTextEvent& failure) {
    delivery_.OnImNotSent(requestId, failure);
}

void CHalyxMessengerWnd::OnRegistered() {
    SetButtonDisabled(dialPadButton_, false);
    SetButtonDisabled(send_, !SendEnabled(ToStd(MessageText()), ToStd(AddressText())));
}

void CHalyxMessengerWnd::OnDisconnected(int32_t /*cause*/) {
    SetButtonDisabled(dialPadButton_, true);
    SetButtonDisabled(send_, true);
    // Whatever the exchange had not taken when the link ended never went.
    delivery_.OnDisconnected();
}

void CHalyxMessengerWnd::SetButtonDisabled(CHalyxButton* button, bool disabled) {
    if (button != nullptr && button->IsDisabled() != disabled) {
        button->SetDisabled(disabled);
        button->repaint();
    }
}

void CHalyxMessengerWnd::UpdateSendButton() {
    SetButtonDisabled(send_, !SendEnabled(ToStd(MessageText()), ToStd(AddressText())));
}

void CHalyxMessengerWnd::OnAddressEditChange(QWidget* edit) {
    if (ControlIdOf(edit) != kIdAddressEdit) {
        return;
    }
    FilterByParty(ToStd(AddressText()));
    TellAddressee();
    if (Connected()) {
        UpdateSendButton();
    }
}

void CHalyxMessengerWnd::TellAddressee() {
    if (message_ == nullptr || message_->Inner() == nullptr) {
        return;
    }
    // The message box is read as the focus lands in it: whom it writes to goes with it, named
    // as the console names a party, since the address box is out of the focus then.
    HistoryParty party;
    party.storedText = TrimBlanks(ToStd(AddressText()));
    party.Parse(&DecodeHtmlEntities);
    const QString writesTo =
        party.storedText.empty()
            ? QString()
            : OwnText(StringId::kToLine,
                      {ShownParty(PartyName(party, Directory()), party.userPart)})
                  .Text();
    if (message_->Inner()->accessibleDescription() != writesTo) {
        message_->Inner()->setAccessibleDescription(writesTo);
    }
}

void CHalyxMessengerWnd::OnMessageEditChange(QWidget* edit) {
    if (ControlIdOf(edit) != kIdMessageEdit || !Connected()) {
        return;
    }
    UpdateSendButton();
}

void CHalyxMessengerWnd::FilterByParty(const std::string& text) {
    lists_.FilterByParty(text);
}

bool CHalyxMessengerWnd::ShowMessageById(uint64_t id) {
    MessageRecord record;
    if (history_ == nullptr || history_->FindMessage(id, record) == 0) {
        WriteLog("[IM] Message with ID:%d not found\n", static_cast<int>(id));
        return false;
    }
    const HistoryParty& other = record.direction != 0 ? record.recipient : record.sender;
    if (address_ != nullptr) {
        // The exchange's address, shown as every received text is: the box has one line.
        address_->SetText(ShownOneLine(other.address).Text());
    }
    WriteLog("[IM] FilterMsg ID=%llu\n", static_cast<unsigned long long>(id));
    return true;
}

int64_t CHalyxMessengerWnd::HandleMessage(Message& message) {
    if (message.code == WM_DIALPAD_KEY) {
        return OnDialPadKey(static_cast<char>(message.wParam & 0xFF));
    }
    if (message.code == WM_SHOW_MESSENGER) {
        if (message.lParam == kShowLastArrived) {
            ShowLastArrived();
        } else {
            ShowMessageById(message.wParam);
        }
    }
    return 0;
}

namespace {

// The store numbers the messages as they come: the highest received one came last.
const MessageRecord* LastArrived(const CHistoryManager& history) {
    const MessageRecord* last = nullptr;
    for (const auto& entry : history.GetMessages()) {
        if (entry->record.direction == 0 && (last == nullptr || entry->record.id > last->id)) {
            last = &entry->record;
        }
    }
    return last;
}

QString ReadOutOf(const MessageRecord* last) {
    if (last == nullptr) {
        return Resources::String(StringId::kNoneArrived);
    }
    // Both as a reader hears a received text: prepared once, and no longer than a listener would
    // hear out.
    return OwnText(StringId::kMessageFrom,
                   {ShownParty(ShownName(last->sender), last->sender.userPart, kSpokenChars),
                    SpokenText(last->body)})
        .Text();
}

}  // namespace

QString CHalyxMessengerWnd::LastArrivedReadOut() const {
    return history_ != nullptr ? ReadOutOf(LastArrived(*history_)) : QString();
}

void CHalyxMessengerWnd::ShowLastArrived() {
    if (!created_ || history_ == nullptr) {
        return;
    }
    const MessageRecord* last = LastArrived(*history_);
    const QString readOut = ReadOutOf(last);
    if (last == nullptr) {
        // Nothing to answer: the keyboard waits where a new message begins.
        address_->Inner()->setFocus(Qt::OtherFocusReason);
        SpokenNotice::Announce(this, readOut);
        return;
    }
    ShowMessageById(last->id);
    // The keyboard waits in the answer, and the message is read out, as the alert that may have
    // gone already showed it.
    message_->Inner()->setFocus(Qt::OtherFocusReason);
    SpokenNotice::Announce(this, readOut);
}

// ---- dial pad ----

void CHalyxMessengerWnd::OnDialPadButton() {
    if (dialPadButton_ == nullptr || dialPadButton_->IsDisabled() || !dialPad_) {
        return;
    }
    dialPad_->Toggle(mapToGlobal(QPoint(width(), dialPadButton_->y())));
}

int64_t CHalyxMessengerWnd::OnDialPadKey(char key) {
    return dialPad_ ? dialPad_->OnKey(key) : 0;
}

void CHalyxMessengerWnd::mousePressEvent(QMouseEvent* event) {
    CListenerPane::mousePressEvent(event);
    if (dialPad_) {
        dialPad_->OnPaneClicked();
    }
}

// ---- scrolling ----

void CHalyxMessengerWnd::OnVScroll(CHalyxScrollBar* bar, int code, int position) {
    lists_.OnVScroll(bar, code, position);
}

void CHalyxMessengerWnd::wheelEvent(QWheelEvent* event) {
    QWidget* under = childAt(event->position().toPoint());
    CHalyxScrollBar* bar = lists_.WheelBar(under != nullptr ? ControlIdOf(under) : 0);
    if (bar == nullptr) {
        CListenerPane::wheelEvent(event);
        return;
    }
    ScrollByWheel(event->angleDelta().y(), [this, bar](int code) { OnVScroll(bar, code, 0); });
}
