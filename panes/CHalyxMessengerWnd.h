#pragma once

#include <QPointer>
#include <QRect>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "alerts/IncomingAlertQueue.h"
#include "alerts/OpenAlertList.h"
#include "controls/NumberedTimers.h"
#include "controls/SlideAnimation.h"
#include "frame/CListenerPane.h"
#include "lists/CFilteredMsgHistoryList.h"
#include "panes/MessengerDelivery.h"
#include "panes/MessengerDialPad.h"
#include "panes/MessengerLists.h"
#include "platform/Clock.h"
#include "platform/TargetHandle.h"

struct MessageRecord;
class CAddressTextBox;
class CCallManager;
class CDialPadWnd;
class CHalyxButton;
class CHalyxScrollBar;
class CHistoryManager;
class CLabel;
class DialRules;
class Clock;
class MessageLoop;
class MessageTarget;
class WatchDirectory;
class WinConfig;
struct Message;

// The docked "Send IM" pane: the address box, the message box, Send and the dial pad, the
// conversation list and, while an address is typed, the conversation with that party sliding
// open above it. Every sent and received message is kept in the history store; the exchange's
// delivery answers turn a pending message delivered or not delivered; arriving messages are
// stored as they come, many in one write, and alerted at a pace a person can read (the newest
// shown, the others counted); one that could not be stored is reported to the exchange as not
// taken. Messages are stamped with the wall clock's time, and stay listed in the order they came
// however the clock was set. A message that cannot go out stays in its box and the pane says why.
// GUI thread.
class CHalyxMessengerWnd final : public CListenerPane,
                                 private MessengerDelivery::Pane,
                                 private MessengerLists::Pane {
    Q_OBJECT

public:
    enum ControlId : int {
        kIdSendButton = 1078,
        kIdMessageEdit = 1079,
        kIdDialPadButton = 1080,
        kIdMessageList = MessengerLists::kIdMessageList,
        kIdMessageListBar = MessengerLists::kIdMessageListBar,
        kIdAddressBox = 1095,
        kIdAddressEdit = 1096,
        kIdMessageBox = 1111,
        kIdPartyList = MessengerLists::kIdPartyList,
        kIdPartyListBar = MessengerLists::kIdPartyListBar,
    };
    // Timer 100 moves the lists one step of their slide.
    static constexpr uint32_t kTimerSlideLists = MessengerLists::kTimerSlide;
    static constexpr int kSlideStepMs = MessengerLists::kSlideStepMs;

    // Every pointer may be null (no call manager, no profile): the pane then sends, stores or
    // rewrites nothing of what it lacks. The times of messages come from the loop's clock.
    CHalyxMessengerWnd(CCallManager* manager, MessageLoop& loop, WinConfig* config,
                       const DialRules* rules, CHistoryManager* history, QWidget* parent = nullptr);
    ~CHalyxMessengerWnd() override;

    // Makes the controls; mainWindow gets the lists' and the alerts' requests. False when one
    // cannot be made.
    bool Create(const TargetHandle& mainWindow);

    // ---- what the frame and the call manager call ----
    int SetPhoneNumber(const std::string& number, const std::string& name,
                       NumberMode mode) override;
    void DrawContent(QPainter& painter) override;
    void SetActive(int active, int redraw) override;
    // Deletes the whole message history, in memory and in the table.
    void ClearHistory();
    // Both lists again from the store (after the one-party list deleted a message).
    void RefreshLists();
    // Opens the conversation of the message's other party; false when no message has the id.
    bool ShowMessageById(uint64_t id);
    // The conversation of the last message that arrived, the keyboard in the answer.
    void ShowLastArrived();
    // What the last-message key reads out: who sent the last message that arrived and what it
    // says, or that none has arrived.
    QString LastArrivedReadOut() const;
    // Where the frame passes WM_SHOW_MESSENGER on to.
    TargetHandle Handle() const;

    void StoreIms(const std::vector<ImEvent>& ims,
                  const std::shared_ptr<ImTakeAnswer>& answer) override;
    void OnImResponse(const uint64_t* messageId, const IntPairEvent& result) override;
    void OnImTaken(uint64_t requestId) override;
    void OnImNotSent(uint64_t requestId, const CodeTextEvent& failure) override;
    void OnRegistered() override;
    void OnDisconnected(int32_t cause) override;
    void OnAddressEditChange(QWidget* edit) override;
    void OnMessageEditChange(QWidget* edit) override;

    // ---- the controls' actions (tests call them) ----
    void OnSend();
    void OnDialPadButton();
    int64_t OnDialPadKey(char key);
    // A scroll-bar code of one of the two lists' bars.
    void OnVScroll(CHalyxScrollBar* bar, int code, int position);
    void OnTimer(uint32_t id);
    void FilterByParty(const std::string& text);
    void LayoutLists(bool split, bool animate);

    CAddressTextBox* AddressBox() const { return address_; }
    CAddressTextBox* MessageBox() const { return message_; }
    CHalyxButton* SendButton() const { return send_; }
    CHalyxButton* DialPadButton() const { return dialPadButton_; }
    CHalyxHistoryList* MessageList() const { return lists_.MessageList(); }
    CFilteredMsgHistoryList* PartyList() const { return lists_.PartyList(); }
    CHalyxScrollBar* MessageListBar() const { return lists_.MessageListBar(); }
    CHalyxScrollBar* PartyListBar() const { return lists_.PartyListBar(); }
    CDialPadWnd* DialPad() const { return dialPad_ ? dialPad_->Window() : nullptr; }
    // The alerts of received messages that are open now, in the order they opened.
    const OpenAlertList& OpenAlerts() const { return *openAlerts_; }
    // What opens the alerts and when.
    IncomingAlertQueue& Alerts() { return alerts_; }
    // Why the last message could not go out; empty when nothing is to be said.
    QString Notice() const;
    NumberedTimers& Timers() { return timers_; }
    const PointQueue& ListSlideQueue() const { return lists_.SlideQueue(); }
    bool FilterActive() const { return lists_.FilterActive(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QList<QWidget*> PaneTabStops() const override;

private:
    int64_t HandleMessage(Message& message);
    // The desktop hears of messages that arrived where the operator may not see them: the
    // newest, and how many came with it.
    void NotifyArrived(const MessageRecord& newest, size_t count);
    // The records of arrived messages, stamped and numbered; none when there is nowhere to keep
    // them.
    std::vector<MessageRecord> ArrivedRecords(const std::vector<ImEvent>& ims);
    // Shows and alerts the arrived messages that were committed (id 0: one that was not).
    void ShowArrived(const std::vector<uint64_t>& ids);
    void Layout();
    bool Connected() const;
    // The watch list and the exchange's list, which name the extensions written to.
    const WatchDirectory* Directory() const;
    // The message box tells a reader whom it writes to.
    void TellAddressee();
    void UpdateSendButton();
    static void SetButtonDisabled(CHalyxButton* button, bool disabled);
    // ---- what the lists ask ----
    QRect ListsArea() const override { return ContentRect(); }
    int MessageBoxBottom() const override;
    bool SlideStopped() const override { return SlideCancelled(); }
    void SlideEnded() override { ClearSlideCancelled(); }
    void RepaintBand(const QRect& band) override { update(band); }

    // ---- what the deliveries change ----
    void RefillShownLists() override;
    void SetNotice(const QString& text) override;
    QString AddressText() const override;
    QString MessageText() const override;
    void OfferText(const QString& text) override;
    void Announce(const QString& text) override;

    CCallManager* manager_;
    const Clock& clock_;
    WinConfig* config_;
    const DialRules* rules_;
    CHistoryManager* history_;
    // The store tells when history it read late (history.db was locked) joined the lists.
    int loadListener_ = 0;
    TargetHandle mainWindow_;
    std::unique_ptr<MessageTarget> target_;
    NumberedTimers timers_;
    MessengerLists lists_;
    bool created_ = false;
    MessengerDelivery delivery_;
    std::unique_ptr<MessengerDialPad> dialPad_;
    // Shared with the alerts only so that an alert closing after the pane finds it gone.
    std::shared_ptr<OpenAlertList> openAlerts_ = std::make_shared<OpenAlertList>();
    IncomingAlertQueue alerts_{this, openAlerts_};
    // Children of the pane.
    CAddressTextBox* address_ = nullptr;
    CHalyxButton* dialPadButton_ = nullptr;
    CHalyxButton* send_ = nullptr;
    CAddressTextBox* message_ = nullptr;
    CLabel* notice_ = nullptr;
};
