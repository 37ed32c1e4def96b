// The frame's caption and tray menus in the running console offer the own statuses as the own
// card last saw them: the current one as the default, none while the own phone is offline.
#include <optional>
#include <string>

#include "ProgramFixture.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CHalyxWatchView.h"
#include "frame/CMainFrame.h"
#include "frame/FrameMenus.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "watch/WatchedPhone.h"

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

    // The checked entry of the status menu that a right click on the own card's presence icon
    // opens: its text, "" without one, nothing when that click opens another menu.
    std::optional<std::string> OwnCardStatusShown() const {
        WatchedPhone* own = Phone(std::to_string(kOperator));
        CHalyxCard* card = own != nullptr ? WatchView().List().FindCard(*own) : nullptr;
        if (card == nullptr) {
            return std::nullopt;
        }
        const std::vector<MenuItemModel> items = card->MenuAt(card->Layout().presenceArea.center());
        if (items.empty() || items.front().id < kCmdStatusFirst ||
            items.front().id > kCmdStatusLast) {
            return std::nullopt;
        }
        for (const MenuItemModel& item : items) {
            if (item.checked) {
                return item.text.toStdString();
            }
        }
        return std::string();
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

TEST_F(OwnPresenceMenu, BothStatusMenusMarkThePresenceTheConsoleSignsInWith) {
    // The statuses come over a link of their own; here, as on a busy exchange, they arrive after
    // the exchange has told the operator's presence.
    const std::string statuses =
        "[status1]\r\nsecion_id=1\r\nstatus=Online\r\naliases=\r\n\r\n"
        "[status2]\r\nsecion_id=2\r\nstatus=Away\r\naliases=\r\n\r\n"
        "[status3]\r\nsecion_id=3\r\nstatus=Offline\r\naliases=\r\n\r\n";
    StartExchange(
        {{"files", {{"presence", statuses}}},
         {"rules", nlohmann::json::array(
                       {{{"method", "subscribe"}, {"action", "answer"}, {"values", {true, 0}}},
                        {{"method", "getprslist"}, {"action", "silent"}, {"times", 1}}})}});
    StartConsole();
    SignIn();
    const std::optional<RecordedDocument> asked = WaitDocument({{"method", "getprslist"}});
    ASSERT_TRUE(asked.has_value()) << "the statuses were never asked for";
    ASSERT_TRUE(SendOwnStatus("Away"));
    ASSERT_TRUE(ProcessUntil([&] {
        const WatchedPhone* own = Phone(std::to_string(kOperator));
        return own != nullptr && own->status == "Away";
    }));

    SendOptions onItsLink;
    onItsLink.link = asked->link;
    ASSERT_TRUE(exchange.Send(
        nlohmann::json::array({{{"response", {asked->id, static_cast<int>(statuses.size())}}}}),
        onItsLink));
    const PresenceStatusList& loaded = app->GetProfile()->GetConfig()->GetPresenceStatusList();
    ASSERT_TRUE(ProcessUntil([&] { return loaded.statuses.size() == 3; })) << Log();
    ASSERT_TRUE(ProcessUntil([&] {
        return StatusShown(false) == std::optional<std::string>("Away");
    })) << StatusShown(false).value_or("(no status menu)");
    EXPECT_EQ(StatusShown(true), std::optional<std::string>("Away")) << "the tray's menu";
    EXPECT_EQ(OwnCardStatusShown(), std::optional<std::string>("Away")) << "the own card's menu";
}

}  // namespace
