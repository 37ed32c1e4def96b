#pragma once

#include <QPointer>
#include <functional>
#include <optional>
#include <string>

#include "calls/FileViewServices.h"
#include "lists/CVoiceMailList.h"
#include "panes/CHistoryListPane.h"
#include "panes/ReceivedVoiceMail.h"
#include "platform/qt/PointerSource.h"
#include "router/MainFrameMessages.h"

class CLabel;

// The docked "VoiceMail" pane: the voice-mail list with its scroll bar, kept in step with the
// exchange's lists of the operator's mailbox. It empties the list when the link ends and when the
// mailbox counts fall to zero (the notice under it goes with it, as it goes with the message it
// is about), and plays a message as soon as its download has ended. It is also what the call
// manager reaches of the file views (the contacts part is handed on). GUI thread.
class CHalyxVoiceMailWnd : public CHistoryListPane,
                           public FileViewServices,
                           public VoiceMailDownloads {
    Q_OBJECT

public:
    enum ControlId : int { kIdScrollBar = 1114 };

    // pointer: where the list reads the pointer (outlives the pane).
    explicit CHalyxVoiceMailWnd(std::string voiceMailFolder, QWidget* parent = nullptr,
                                const PointerSource& pointer = PointerSource::Screen());
    ~CHalyxVoiceMailWnd() override;

    bool Create(const TargetHandle& mainWindow);

    // ---- FileViewServices ----
    // The rows follow the list at a cost that grows with its messages; the files of messages it
    // no longer lists go. What a list of thousands lets go of is freed off the GUI thread, and
    // its memory given back to the system.
    void OnVMListArrived(std::vector<VoiceMailInfo> messages,
                         std::vector<std::unique_ptr<VoiceMailRow>> prepared = {}) override;
    void SetActiveRow(int flag, int32_t messageId) override;
    // The message's cell comes back up and the band under the list says why nothing plays (on as
    // many lines as it needs), until a message plays or that message leaves the list.
    void OnVoiceMailNotPlayed(int32_t messageId, const std::string& reason) override;
    bool IsSpeedDialPaneOn() const override { return speedDialOn_ ? speedDialOn_() : false; }
    void RebuildContactRows(int) override {
        if (rebuildContacts_) {
            rebuildContacts_();
        }
    }
    // Where the contacts part of the file views goes.
    void SetContactViews(std::function<bool()> speedDialOn, std::function<void()> rebuild) {
        speedDialOn_ = std::move(speedDialOn);
        rebuildContacts_ = std::move(rebuild);
    }

    // ---- VoiceMailDownloads ----
    // A failed download is told under the list as a message that did not play (the generic
    // reason when none came).
    int OnVoiceMailDownloaded(int64_t messageId, bool succeeded,
                              const std::string& failure) override;

    void OnMwiListArrived(const MwiInfoList& counts) override;
    void OnDisconnected(int32_t cause) override;

    CVoiceMailList* List() const { return list_; }
    const ReceivedVoiceMail& Received() const { return received_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    // The list is emptied, and with it the notice of why one of its messages did not play.
    void Empty();
    void HideNotice();
    // Removes the message's local file, when there is one.
    void RemoveLocalFile(const VoiceMessage& message);
    void RemoveFile(const std::string& path);
    // What a list let go of: freed here, or off the GUI thread when there is much of it.
    static void LetGo(VoiceMailRows::Rows rows);

    std::string folder_;
    const PointerSource& pointer_;
    ReceivedVoiceMail received_;
    QPointer<CVoiceMailList> list_;
    CLabel* notice_ = nullptr;    // child widget
    int32_t noticeMessage_ = -1;  // the message the notice is about
    // The message whose download was under way when the exchange stopped listing it.
    std::optional<VoiceMessage> orphanDownload_;
    std::function<bool()> speedDialOn_;
    std::function<void()> rebuildContacts_;
    bool created_ = false;
};
