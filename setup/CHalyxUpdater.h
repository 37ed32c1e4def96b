#pragma once

#include <QDialog>
#include <QRect>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Message.h"
#include "start/UpdaterInstance.h"
#include "update/UpdateHttp.h"

class MessageLoop;
class MessageTarget;
class QLabel;
class QProgressBar;
class QPushButton;
class Thread;
class UpdateSession;

// From the download thread to its dialog: wParam the end code (0 done, 1 aborted or no update
// folder, 2 connection, request or file failure, 3 read or write failure).
inline constexpr MessageCode WM_UPDATER_DOWNLOAD_END = WM_APP + 0x46;
// From the download thread to its dialog: wParam the whole percentage.
inline constexpr MessageCode WM_UPDATER_PROGRESS = WM_APP + 0x47;

// The update dialog in its three modes: 0 checks the server on a thread and, when the operator
// asked and a newer version exists, offers it; 1 downloads the updater program on a thread with
// a progress bar and verifies its digest; 2 offers to install now, counting down from five
// seconds. Each instance reports its result once to the main window (WM_MF_UPDATE_RESULT); the
// main frame owns it and releases it on that report.
//
// The threads share the instance's work record (flags, inputs, the dialog's message target),
// never the widget, so the widget may go while a thread ends; the abort flag also stops a
// transfer in progress. GUI thread, except what the threads do.
class CHalyxUpdater final : public QDialog, public UpdaterInstance {
    Q_OBJECT

public:
    // Control ids.
    enum Control : int {
        kProgress = 1145,
        kText = 1149,
        kVersion = 1150,
        kQuestion = 1151,
        kIcon = 1152,
        kUpdateButton = 1153,
        kCancelButton = 1154,
    };
    static constexpr uint32_t kTimerCountdown = 1;
    static constexpr uint32_t kCountdownMs = 1000;

    // What an instance needs besides the frame's request.
    struct Environment {
        MessageLoop* loop = nullptr;             // the GUI thread's loop
        std::shared_ptr<UpdateSession> session;  // what the last check learnt
        std::string appDataFolder;               // ends with '/'
        std::string ownVersion;
        std::string productTitle;
        QRect centreOver;  // the main window's rectangle; empty: the screen
        UpdateHttp::Options http;
    };

    CHalyxUpdater(const UpdaterRequest& request, Environment environment,
                  QWidget* parent = nullptr);
    ~CHalyxUpdater() override;

    // ---- UpdaterInstance ----
    void StartCheck() override;
    void ShowWindow() override;
    bool HasWindow() const override;
    void Focus() override;
    void Abort() override;

    // Button 1153: mode 0 confirms (10), mode 2 installs now (14).
    void OnUpdateButton();
    // Button 1154: mode 0 declines (9), mode 1 stops the download (13), mode 2 installs on
    // exit (15).
    void OnCancelButton();
    // The dialog's numbered timers (tests call it directly).
    void OnTimer(uint32_t id);

    UpdaterMode Mode() const { return mode_; }
    int Result() const;
    int Countdown() const { return countdown_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Work;

    void InitDialog();
    void Layout();
    int64_t HandleMessage(Message& message);
    void OnDownloadEnd(int endCode);
    void DestroyWindow();
    void Report(int status);

    UpdaterMode mode_;
    int countdown_;
    Environment environment_;
    std::shared_ptr<Work> work_;
    std::unique_ptr<MessageTarget> target_;
    std::unique_ptr<Thread> thread_;
    bool windowCreated_ = false;
    bool destroyed_ = false;
    bool reported_ = false;

    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* question_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
