#pragma once

#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QRect>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "callcontrol/CodeTextEvent.h"
#include "calls/DialerServices.h"
#include "controls/NumberedTimers.h"
#include "dialer/DialerCore.h"
#include "dialer/DialerHost.h"
#include "frame/CConsoleWndBase.h"
#include "frame/StatusLine.h"
#include "platform/Message.h"
#include "router/RoutedDialer.h"

class CAddressTextBox;
class CCallManager;
class CContactStore;
class CDialPadWnd;
class CHalyxButton;
class CLabel;
class DialRules;
class MainFrameRouter;
class MessageLoop;
class MessageTarget;
class WinConfig;

// The "Phone Control" pane: six call slots and the voice-mail envelope inside a rounded frame,
// the status line, the active call's number, name and duration, the address box and the call,
// hang-up, park, transfer, voice-mail transfer, do-not-disturb, dial-pad and connection buttons.
// It draws what its logic (DialerCore) holds and forwards every event and action to it; the call
// manager reaches it as its listener and its dialer services. Its buttons are reached by Tab
// (coming round inside the pane) and pressed by their keys from anywhere in the main window.
// GUI thread.
class CHalyxDialer final : public CConsoleWndBase,
                           public DialerServices,
                           public RoutedDialer,
                           public StatusLine,
                           private DialerHost,
                           private DialerOutcomeDisplay {
    Q_OBJECT

public:
    // What the main frame does for the pane: its router takes the park-or-pickup and make-call
    // requests for a watched extension (a pane without one has them refused), and the frame stops
    // its reconnection timer.
    struct FrameRequests {
        MainFrameRouter* router = nullptr;
        std::function<void()> killReconnectTimer;
    };
    // Shows a message box; tests record it instead.
    using MessageBoxHandler = std::function<void(const std::string& text, int icon)>;

    // config, rules and contacts belong to the profile and may be absent.
    CHalyxDialer(CCallManager& manager, MessageLoop& loop, WinConfig* config,
                 const DialRules* rules, CContactStore* contacts, QWidget* parent = nullptr);
    ~CHalyxDialer() override;

    // Makes the controls; false when one cannot be made. Layout runs only afterwards.
    bool Create();
    void SetFrameRequests(FrameRequests requests) { frame_ = std::move(requests); }
    void SetMessageBoxHandler(MessageBoxHandler handler) { messageBox_ = std::move(handler); }

    DialerCore& Core() { return core_; }
    NumberedTimers& DialerTimers() { return timers_; }
    // The pane's numbered timers 100, 102 and 103 (tests call it directly).
    void OnDialerTimer(uint32_t id) { Show(core_.OnTimer(id)); }
    CDialPadWnd* DialPad() const { return dialPad_.get(); }
    const QRect& FrameRect() const { return frameRect_; }
    // The icon a slot shows now (null: none).
    QImage SlotIcon(int32_t slot) const;
    // The key that presses a button anywhere in the main window; none for the connection button.
    static QKeySequence ButtonKey(int id);
    // Where Tab stops in the pane, in order: the address box while it shows, then the buttons
    // that are not disabled.
    QList<QWidget*> TabStops() const;
    // The address box when it shows, else the pane itself.
    void TakeFocus() override;

    // ---- what the main frame calls ----
    void HideDialPad();
    void MakeCall(int fromUser) override { Show(core_.MakeCall(fromUser)); }
    void CallEnteredNumber() override { core_.CallEnteredNumber(); }
    void MakeBargeinCall(const std::string& extension, int kind) override {
        core_.MakeBargeinCall(extension, kind);
    }
    int32_t LineStatus() const override { return core_.LineStatus(); }

    // ---- the pane ----
    int SetPhoneNumber(const std::string& number, const std::string& name,
                       NumberMode mode) override;
    std::optional<std::string> ServiceOf(const std::string& number,
                                         NumberMode mode) const override {
        return core_.ServiceOf(number, mode);
    }
    void DrawContent(QPainter& painter) override;
    void SetActive(int active, int redraw) override;
    void OnDialPadClick();

    // ---- the call manager's listener slots ----
    void OnCallArrived(const CallOfferEvent&) override {}
    void OnDtmfInjected(CallRecord&) override {}
    void OnDtmfDigitDetected(CallRecord&) override {}
    void OnReservedEvent() override {}
    void OnMessagePlayed(CallRecord&) override {}
    void OnCallTrying(CallRecord& record) override { core_.OnCallTrying(record); }
    void OnCallRinging(CallRecord& record) override { core_.OnCallRinging(record); }
    void OnCallConfirmed(CallRecord& record) override { core_.OnCallConfirmed(record); }
    void OnCallClosed(CallRecord&) override {}
    void OnCallJoined(CallRecord& record) override { core_.OnCallJoined(record); }
    void OnCallUnjoined(CallRecord&) override {}
    void OnRequestFailed(CallRecord& record, const CodeTextEvent& failure) override {
        core_.OnRequestFailed(record, failure.text);
    }
    void OnMwiListArrived(const MwiInfoList& list) override { core_.OnMwiListArrived(list); }
    void OnCdrArrived(const CdrEvent&) override {}
    void OnCallOriginated(const CallOfferEvent&) override {}
    void OnImResponse(const uint64_t*, const IntPairEvent&) override {}
    void OnRegistered() override { core_.OnRegistered(); }
    void OnDisconnected(int32_t cause) override { core_.OnDisconnected(cause); }
    void OnAddressEditChange(QWidget*) override {}
    void OnMessageEditChange(QWidget*) override {}

    // ---- DialerServices: the call manager's direct calls ----
    const std::string& GetStatusText() const override { return core_.GetStatusText(); }
    void SetStatusText(const std::string& text) override { core_.SetStatusText(text); }
    void SetStatusTextColor(uint32_t red, uint32_t green, uint32_t blue) override {
        core_.SetStatusTextColor(red, green, blue);
    }
    int32_t GetActiveGuiID() const override { return core_.GetActiveGuiID(); }
    void SetActiveGuiID(int32_t guiId) override { core_.SetActiveGuiID(guiId); }
    void UpdateConnectionState(int32_t state) override { core_.UpdateConnectionState(state); }
    void FinalizeCall(CallRecord& record) override { core_.FinalizeCall(record); }
    void EnableCallControls() override { core_.EnableCallControls(); }
    void SetCallControlsState(CallRecord& record, int flag) override {
        core_.SetCallControlsState(record, flag);
    }
    void DrawGuiCall(int32_t guiId) override { core_.DrawGuiCall(guiId); }
    void UpdateGuiCall(int32_t guiId, const std::string& number,
                       const std::string& displayName) override {
        core_.UpdateGuiCall(guiId, number, displayName);
    }
    void SetBargeinCall(int32_t guiId) override { core_.SetBargeinCall(guiId); }
    void RebindGuiCall(CallRecord& record) override { core_.RebindGuiCall(record); }
    void SetGuiCallStatus(int32_t guiId, const std::string& text) override {
        core_.SetGuiCallStatus(guiId, text);
    }
    void OnCallHoldResult(CallRecord& record, int success) override {
        core_.OnCallHoldResult(record, success);
    }
    void UpdateLineStatus(int changeMask, bool ownPhone) override {
        core_.UpdateLineStatus(changeMask, ownPhone);
    }
    void OnDlgEvent(const DialogInfo& dialog) override { core_.OnDlgEvent(dialog); }
    void OnCallTableEmptied() override { core_.OnCallTableEmptied(); }

    // ---- StatusLine ----
    void ShowNotice(const ShownString& text) override;

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // ---- DialerHost ----
    void RepaintSlot(int32_t slot) override;
    void ControlsChanged() override;
    void SetTimer(uint32_t id, int intervalMs) override { timers_.Set(id, intervalMs); }
    void KillTimer(uint32_t id) override { timers_.Kill(id); }
    std::string AddressText() const override;
    void SetAddressText(const std::string& text) override;
    void AppendAddressChar(char key) override;
    bool AddressHasFocus() const override;
    bool FocusElsewhere() const override;
    void FocusAddress() override;
    void SelectAllAddress() override;
    void KillReconnectTimer() override;
    void OnNewVoiceMail(const std::string& text) override;
    void TellCallAside(int32_t line, const std::string& status, const std::string& name,
                       const std::string& number) override;
    void KeepQuiet(bool on) override { quiet_ = on; }

    // What an action of the logic left for the operator or the main frame, once it has returned
    // and released every call lock.
    void Show(const DialerOutcome& outcome);
    int64_t AskFrame(DialerOutcome::FrameRequest request, WatchedPhone& phone,
                     NumberMode mode) override;
    void ShowMessage(const std::string& text, DialerOutcome::MessageIcon icon) override;

    int64_t HandleMessage(Message& message);
    void Layout();
    // A status longer than its line wraps into the room of the lines below while they are hidden.
    void FitStatus(const DialerControls& model);
    // The slot under the point; -1 when none.
    int32_t SlotAt(const QPoint& point) const;
    // The tip of the slot, whose text the logic holds as tip.
    ShownString SlotTip(int32_t slot, const std::string& tip) const;
    CHalyxButton* MakeButton(int id, int normal, int disabled, int alt, const QPoint& at,
                             std::function<void()> action);

    // ---- the keys (CHalyxDialerKeys.cpp) ----
    // Tab's round through the pane, and the slots' and the hold key, which work anywhere in the
    // main window.
    void MakeKeys();
    // What a click on the slot does, from its key.
    void OnSlotKey(int32_t slot);
    // The keys of the pane: Enter dials, Esc cancels, a digit, letter, "*" or "#" opens input.
    // True when the key was used up.
    bool HandleKey(QKeyEvent* event);

    // ---- what is spoken (CHalyxDialerSpeech.cpp) ----
    // Lines read as sentences; one that ends its own sentence ("Calling...") gets no stop.
    static QString Sentences(const std::vector<QString>& lines);
    // What the pane's lines say as a reader hears them: status, name and number.
    std::vector<QString> SpokenLines(const DialerControls& model) const;
    // Has a screen reader speak the call's state and party when they changed, after the end of
    // a call told since.
    void SpeakCallState(const DialerControls& model);
    // What changed is spoken once the event that changed it is done: the labels' last state,
    // after the end of a call told since.
    void ScheduleSpeech();
    void SpeakNow();
    // What is spoken without the prompt for a number once the box holds one.
    QString WithoutLatePrompt(const QString& spoken) const;

    // Parties' names and numbers: one line, never wider than a screen.
    static constexpr int kWidestLabel = 2048;

    CCallManager& manager_;
    DialerCore core_;
    NumberedTimers timers_;
    std::unique_ptr<MessageTarget> target_;
    FrameRequests frame_;
    MessageBoxHandler messageBox_;
    std::unique_ptr<CDialPadWnd> dialPad_;
    bool created_ = false;
    bool applying_ = false;
    QRect frameRect_;
    QImage inUseIcon_;
    QImage activeIcon_;
    QImage freeIcon_;
    QImage voiceMailIcon_;
    // Children of the pane.
    std::map<int, CHalyxButton*> buttons_;
    CLabel* status_ = nullptr;
    CLabel* number_ = nullptr;
    CLabel* name_ = nullptr;
    CLabel* duration_ = nullptr;
    CAddressTextBox* address_ = nullptr;
    // The notice the status line shows while the logic's status text is still its text.
    ShownString statusNotice_;
    // What a screen reader last heard of the call, once the pane showed anything.
    QString spoken_;
    bool spokenOnce_ = false;
    // The end of a call, until it is spoken (with what the labels show next, in one breath: a
    // reader cuts a notice short with the next).
    QString callEnd_;
    // What the labels show, until it is spoken.
    std::optional<QString> pending_;
    // The other lines connected when the labels tell a call established, or no call on a line
    // while other lines hold one, said after them.
    std::vector<QString> alsoConnected_;
    // Said before the labels: the line the pane shows, where calls on other lines make it news.
    QString lineWords_;
    // The labels are left unsaid: they show no call, and lineWords_ says the line is free.
    bool freeLine_ = false;
    // The line whose end was told among calls on other lines, until the labels are spoken.
    int32_t endedLine_ = -1;
    bool speechScheduled_ = false;
    // The labels change without being spoken (KeepQuiet).
    bool quiet_ = false;
};
