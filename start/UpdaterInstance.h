#pragma once

#include <memory>
#include <string>

#include "platform/Message.h"
#include "platform/TargetHandle.h"

// The updater's report to the main window: wParam the status code (UpdaterStatus), lParam 1 when
// the background check ended, 0 when an update dialog ended. Posted, with integers only, so the
// frame may release the instance (and join its thread) while it handles the report.
inline constexpr MessageCode WM_MF_UPDATE_RESULT = WM_APP + 0x48;

// The modes of an update dialog.
enum UpdaterMode : int { kUpdaterCheck = 0, kUpdaterDownload = 1, kUpdaterCountdown = 2 };

// One update dialog object as the main frame holds it; the dialog itself lives with the setup
// windows. The frame owns it from creation until it handles the instance's report. GUI thread.
class UpdaterInstance {
public:
    virtual ~UpdaterInstance() = default;

    // Mode 0: starts the check thread, which reports (status, 1).
    virtual void StartCheck() = 0;
    // Creates and shows the window: the offer after a check found an update, the download and
    // the countdown at once. Its end reports (status, 0).
    virtual void ShowWindow() = 0;
    // True while the window exists.
    virtual bool HasWindow() const = 0;
    virtual void Focus() = 0;
    // The exit: ends the check, the download or the countdown with "Update not required"; the
    // instance reports (9, 0) once its thread has ended.
    virtual void Abort() = 0;
};

// What the frame asks of a new instance.
struct UpdaterRequest {
    std::string baseUrl;  // the update server's address with the download path; empty in mode 2
    UpdaterMode mode = kUpdaterCheck;
    int countdown = 0;        // mode 2: the seconds the offer counts down from
    TargetHandle mainWindow;  // receives WM_MF_UPDATE_RESULT
    std::string keyHex;       // the description's key and initialisation value, hexadecimal
    std::string ivHex;
};

// Makes update dialog objects; the program hands the setup windows' maker to the frame.
class UpdaterFactory {
public:
    virtual ~UpdaterFactory() = default;
    virtual std::unique_ptr<UpdaterInstance> Create(const UpdaterRequest& request) = 0;
};
