#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

#include "callcontrol/SecondConnection.h"
#include "platform/Message.h"
#include "setup/CPropertyPage.h"
#include "setup/ExtensionRowSource.h"

class CCallControl;
class CListCtrl_SortItems;
class MessageTarget;
class QLabel;
class QPushButton;
class SignInWorkers;
class WinConfig;

// The wizard page that picks the extensions to watch before the console has ever connected: on
// Download it signs in on a connection of its own with the settings just entered, subscribes to
// the exchange's extension list, lists the entries with check boxes and signs out again. When
// the page is left after a download, the checked rows (and the own extension) become the copy's
// watched list; left without one, the copy's watched list stays as it is.
//
// The page's window lives on the GUI loop; each Download makes a call control of its own that
// posts the link's events to a target of that sign-in on the same loop and measures its waits on
// that loop's clock. The sign-in runs on a worker that shares the call
// control with the page: the page never waits for it. A page that is cancelled or goes while the
// sign-in runs cancels the call control's link, which ends the sign-in's waits (connect, TLS
// handshake, answer) at once; the worker then ends and lets its share of the call control go, so
// the call control ends with whichever of the two lets go last. Its result reaches no page that
// has gone. The workers belong to the page's owner, which joins them at the program's end.
class CPropPageDownloadWatchExt : public CPropertyPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 692;
    enum Timer : uint32_t { kTimerListTimeout = 1, kTimerAnimation = 2 };
    static constexpr int kListTimeoutMs = 60000;
    static constexpr int kAnimationMs = 800;
    // RegistrationState of the list retrieval.
    enum Retrieval : int { kRetrievalNone = 0, kRetrievalWaiting = 1, kRetrievalReceived = 2 };

    // signIns runs the page's sign-ins; it must outlive the page.
    CPropPageDownloadWatchExt(WinConfig* config, SignInWorkers& signIns, QWidget* parent = nullptr);
    ~CPropPageDownloadWatchExt() override;

    void OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    void OnCancel() override;

    void MarkWatched();
    void ShowAvailableCount(bool told = true);
    // The status line as the page is entered: the count of extensions, or what to do first.
    void ShowEnteringStatus();
    void OnDownload();
    void OnConnected();
    void OnTimer(uint32_t id);
    void OnSubscribed(Message& message);
    void OnExtList(Message& message);
    void OnDisconnected(int32_t cause);
    void OnItemChanged(int row);

    // ConnectionState of the page's own link.
    int LinkState() const { return linkState_; }
    int RetrievalState() const { return retrieval_; }
    uint64_t Subscription() const { return subscription_; }
    QString StatusText() const;
    CListCtrl_SortItems& List() const { return *list_; }
    QPushButton* DownloadButton() const { return downloadButton_; }
    bool HasCallControl() const { return control_ != nullptr; }

private:
    int64_t HandleMessage(Message& message);
    // told: a reader hears the line's change; a page entered is read with its lines.
    void ShowStatus(const QString& text, bool told = true);
    void ShowAnimation();
    void StartTimer(uint32_t id, int ms);
    void StopTimer(uint32_t id);
    // Tells a sign-in still running on its worker that nobody takes its link any more, and cuts
    // its waits short.
    void StopSignIn();
    // The page's window, and a call control that has not been used for a sign-in yet with the
    // target that sign-in's messages come to.
    void MakeCallControl();

    WinConfig* config_;
    SignInWorkers& signIns_;
    ExtensionRowSource rows_;
    CListCtrl_SortItems* list_;
    QPushButton* downloadButton_;
    QLabel* status_;
    // The page's timers.
    std::unique_ptr<MessageTarget> window_;
    // The messages of the page's latest sign-in (its link's and its worker's); made anew with
    // each call control, so nothing of an earlier sign-in reaches the page once the next began.
    std::unique_ptr<MessageTarget> inbox_;
    // Shared with the sign-in worker while it runs.
    std::shared_ptr<CCallControl> control_;
    // The running sign-in's stop request; null when the page started none.
    std::shared_ptr<std::atomic<bool>> signInStop_;
    int linkState_ = 2;
    int retrieval_ = kRetrievalNone;
    uint64_t subscription_ = 0;
    QString animationText_;
    // The status a screen reader last heard.
    QString spokenStatus_;
    int animationCounter_ = 1;
    bool clicked_ = false;
    // A list arrived while the page was up: leaving it rewrites the copy's watched list.
    bool downloaded_ = false;
};
