#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <thread>

#include "calls/SecondConnection.h"
#include "platform/Message.h"
#include "setup/CPropertyPage.h"
#include "setup/ExtensionRowSource.h"

class CCallControl;
class CListCtrl_SortItems;
class MessageTarget;
class QLabel;
class QPushButton;
class WinConfig;

// The wizard page that picks the extensions to watch before the console has ever connected: on
// Download it signs in on a connection of its own with the settings just entered, subscribes to
// the exchange's extension list, lists the entries with check boxes and signs out again. When
// the page is left after a download, the checked rows (and the own extension) become the copy's
// watched list; left without one, the copy's watched list stays as it is.
//
// The page's window lives on the GUI loop; its call control posts the link's events there. The
// sign-in runs on a worker that the page joins before its call control goes.
class CPropPageDownloadWatchExt : public CPropertyPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 692;
    enum Timer : uint32_t { kTimerListTimeout = 1, kTimerAnimation = 2 };
    static constexpr int kListTimeoutMs = 60000;
    static constexpr int kAnimationMs = 800;
    // RegistrationState of the list retrieval.
    enum Retrieval : int { kRetrievalNone = 0, kRetrievalWaiting = 1, kRetrievalReceived = 2 };

    explicit CPropPageDownloadWatchExt(WinConfig* config, QWidget* parent = nullptr);
    ~CPropPageDownloadWatchExt() override;

    void OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    void OnCancel() override;

    void MarkWatched();
    void ShowAvailableCount();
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
    void ShowStatus(const QString& text);
    void ShowAnimation();
    void StartTimer(uint32_t id, int ms);
    void StopTimer(uint32_t id);
    void JoinWorker();

    WinConfig* config_;
    ExtensionRowSource rows_;
    CListCtrl_SortItems* list_;
    QPushButton* downloadButton_;
    QLabel* status_;
    std::unique_ptr<MessageTarget> window_;
    std::unique_ptr<CCallControl> control_;
    std::thread worker_;
    int linkState_ = 2;
    int retrieval_ = kRetrievalNone;
    uint64_t subscription_ = 0;
    QString animationText_;
    int animationCounter_ = 1;
    bool clicked_ = false;
    // A list arrived while the page was up: leaving it rewrites the copy's watched list.
    bool downloaded_ = false;
};
