// What any extension can send the console: a message of megabytes without a blank, and names and
// texts with bidirectional controls. The console shows the alert, lays out only what the alert
// can show, and goes on answering.
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <string>

#include <nlohmann/json.hpp>

#include "ProgramFixture.h"
#include "alerts/CIncomingAlertWnd.h"
#include "controls/ShownText.h"
#include "panes/CHalyxMessengerWnd.h"

namespace {

class LongMessage : public WholeProgram {
protected:
    void SetUp() override {
        StartExchange();
        StartConsole();
        SignIn();
    }

    // Sent on the console's own link (its call-record subscription's), not on a download's that
    // may be the newest when the message goes out.
    bool SendIm(const nlohmann::json& params) {
        const std::optional<RecordedDocument> records = WaitSubscription(2);
        if (!records) {
            return false;
        }
        SendOptions onItsLink;
        onItsLink.link = records->link;
        return exchange.Notify(kCallService + "imarrived", params, onItsLink);
    }

    // The open alert of the message with that body, else null.
    CIncomingAlertWnd* AlertOf(const std::string& body) {
        for (CIncomingAlertWnd* alert : Messenger().OpenAlerts().Alerts()) {
            if (alert->Record().body == body) {
                return alert;
            }
        }
        return nullptr;
    }
};

TEST_F(LongMessage, AHugeMessageShowsItsAlertAndTheConsoleGoesOnAnswering) {
    const std::string huge(3 * 1024 * 1024, 'x');
    ASSERT_TRUE(SendIm(ArrivedIm("201", huge, "6001")));
    ASSERT_TRUE(ProcessUntil([&] { return AlertOf(huge) != nullptr; }));
    auto taken = WaitDocument({{"method", "responseim"}});
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->id, "6001");

    // Laid out: the lines the alert's height can show, each no longer than its width can hold.
    const CIncomingAlertWnd* alert = AlertOf(huge);
    const std::vector<PopupTextRun>& runs = alert->Lines()[CIncomingAlertWnd::kLineBody].runs;
    ASSERT_GT(runs.size(), 1u);
    const int lineHeight = runs[1].y - runs[0].y;
    ASSERT_GT(lineHeight, 0);
    const int tallest = QGuiApplication::primaryScreen()->availableGeometry().height();
    EXPECT_LE(runs.size(), static_cast<size_t>(tallest / lineHeight + 1));
    for (const PopupTextRun& run : runs) {
        EXPECT_LE(QString::fromStdString(run.text).size(),
                  CharsForWidth(CIncomingAlertWnd::kContentWidth));
    }
    EXPECT_LE(alert->height(), tallest);

    // The next message, with a sender and a text that try to turn around, is taken and shown in
    // the order it was written.
    const std::string evil = "\u202Eevil.exe";
    ASSERT_TRUE(SendIm(ArrivedIm("\"\u202Eevil.exe\"<pbx:201>", evil, "6002")));
    ASSERT_TRUE(ProcessUntil([&] { return AlertOf(evil) != nullptr; }));
    auto next = WaitDocument({{"method", "responseim"}}, taken->index + 1);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id, "6002");
    const CIncomingAlertWnd* shown = AlertOf(evil);
    EXPECT_EQ(shown->Lines()[CIncomingAlertWnd::kLineName].runs.at(0).text, "evil.exe");
    EXPECT_EQ(shown->Lines()[CIncomingAlertWnd::kLineBody].runs.at(0).text, "evil.exe");

    // The console ends while both alerts are open: they go with it, the huge message with them.
    const QPointer<const CIncomingAlertWnd> first = alert;
    const QPointer<const CIncomingAlertWnd> second = shown;
    app->ExitInstance();
    app.reset();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

}  // namespace
