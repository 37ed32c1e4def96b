// The frame's caption and tray menus in the running console offer the own statuses as the own
// card last saw them: the current one as the default, none while the own phone is offline.
#include <optional>
#include <string>

#include "ProgramFixture.h"
#include "calls/watch/WatchedPhone.h"
#include "shell/CMainFrame.h"
#include "shell/FrameMenus.h"
#include "store/WinConfig.h"
#include "store/WinProfile.h"

namespace {

class OwnPresenceMenu : public WholeProgram {
protected:
    // The default entry of the frame's status submenu: its text, "" without one, nothing when
    // the menu has no status submenu.
    std::optional<std::string> StatusShown(bool forTray) const {
        for (const MenuItemModel& item : Frame().FrameMenu(forTray)) {
            if (item.id != kCmdStatusMenu) {
                continue;
            }
            for (const MenuItemModel& status : item.submenu) {
                if (status.isDefault) {
                    return status.text.toStdString();
                }
            }
            return std::string();
        }
        return std::nullopt;
    }

    // The exchange reports the operator's own presence, once the console has subscribed to it.
    bool SendOwnStatus(const std::string& status) {
        const std::optional<RecordedDocument> presence =
            WaitSubscription(9, std::to_string(kOperator));
        if (!presence) {
            return false;
        }
        SendOptions onItsLink;
        onItsLink.link = presence->link;
        return exchange.Notify(
            "Services.CallProcessingService.prslistarrived",
            nlohmann::json::array({nlohmann::json{{"Status", status}, {"DND", 0}}, presence->id}),
            onItsLink);
    }
};

TEST_F(OwnPresenceMenu, TheFrameMenusFollowTheOwnCardsPresence) {
    StartExchange();
    StartConsole();
    SignIn();
    app->GetProfile()->GetConfig()->GetPresenceStatusList().statuses = {
        {"Online", "", 0}, {"Away", "", 1}, {"Offline", "", 2}};
    EXPECT_EQ(StatusShown(false), std::nullopt) << "offline until the exchange says otherwise";

    ASSERT_TRUE(SendOwnStatus("away"));
    ASSERT_TRUE(ProcessUntil([&] {
        return StatusShown(false) == std::optional<std::string>("Away");
    })) << StatusShown(false).value_or("(no status menu)");
    EXPECT_EQ(StatusShown(true), std::optional<std::string>("Away")) << "the tray's menu too";

    ASSERT_TRUE(SendOwnStatus("Offline"));
    ASSERT_TRUE(ProcessUntil([&] { return !StatusShown(false).has_value(); }))
        << "own status "
        << (Phone(std::to_string(kOperator)) != nullptr ? Phone(std::to_string(kOperator))->status
                                                        : std::string("(no phone)"))
        << "\n"
        << Log();
    EXPECT_FALSE(StatusShown(true).has_value());
}

}  // namespace
