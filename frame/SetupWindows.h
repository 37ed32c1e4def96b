#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CCallManager;
class CHalyxApp;
class QWidget;

// The settings sheet, the setup wizard and the about box as the main frame opens them. They
// live in the setup folder, above the shell, so the program's set-up of the application carries
// their maker and the frame makes them with it when it is created.
class SetupWindows {
public:
    // What the windows need of the frame and the application.
    struct Context {
        CHalyxApp* app = nullptr;
        CCallManager* callManager = nullptr;
        QWidget* frame = nullptr;
        // The frame's connect timer, once after the given time.
        std::function<void(uint32_t ms)> startConnectTimer;
        // The contacts pane shows its list again.
        std::function<void()> refreshContacts;
    };
    using Factory = std::function<std::unique_ptr<SetupWindows>(const Context& context)>;

    // The frame's commands.
    static constexpr uint32_t kCmdAbout = 32772;
    static constexpr uint32_t kCmdSettings = 32775;
    static constexpr uint32_t kCmdShowWizard = 32776;

    virtual ~SetupWindows() = default;

    virtual void OnSettings() = 0;
    virtual void OnShowWizard() = 0;
    virtual void OnAbout() = 0;
    // A window the exit command waits for is open.
    virtual bool IsWindowOpen() const = 0;
    // The cards' dialogs: the rename dialog with the extension and its current name, and the
    // status-text dialog with the own presence and the note kept for it. False when cancelled
    // (or when there is no such dialog), else name or note holds what was entered.
    virtual bool AskCardName(const std::string& extension, std::string& name);
    virtual bool AskStatusText(const std::string& presence, std::string& note);
};
