// Numbers the exchange sends that are the operator's own service codes (listen in, barge in, do
// not disturb): a call back from the history runs none of them. Nothing goes to the exchange, and
// the operator reads which service the number would have run; the same code typed by herself
// still runs it. A park orbit the exchange names with a direction mark is picked up from as the
// number its card shows.
#include <QTest>
#include <string>

#include "ProgramFixture.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CHalyxWatchView.h"
#include "controls/CLabel.h"
#include "controls/ShownText.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CHalyxDialer.h"
#include "lists/CCallHistoryList.h"
#include "panes/CHalyxHistory.h"
#include "platform/StringTable.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

namespace {

using nlohmann::json;

struct ReceivedCode {
    const char* number;
    const char* service;
};

void PrintTo(const ReceivedCode& row, std::ostream* out) {
    *out << row.number;
}

const ReceivedCode kReceivedCodes[] = {
    {"*91201", "Listen in"},
    {"*93201", "Barge in"},
    {"*72", "Do Not Disturb"},
};

class ReceivedServiceCodes : public WholeProgram, public testing::WithParamInterface<ReceivedCode> {
protected:
    void SetUp() override {
        StartExchange(LegsAsTheExchangeRunsThem());
        StartConsole();
        SignIn();
        OwnPresence("Online");
        ASSERT_TRUE(
            ProcessUntil([&] { return Dialer().LineStatus() == RoutedDialer::kLineReady; }));
    }
    // The requests the console sent the exchange since then that start or hand on a call.
    bool NoCallRequested(int since) {
        return exchange.Documents({{"method", "createcall"}}, since).empty() &&
               exchange.Documents({{"method", "transfercall"}}, since).empty();
    }
    // The call history's only row, selected, as the operator reaches it.
    CCallHistoryList& OnlyRow() {
        CCallHistoryList& calls = *History().List();
        EXPECT_TRUE(ProcessUntil([&] { return calls.Rows().size() == 1; }));
        const CHalyxHistoryList::ListRow& first = calls.Rows().front();
        QTest::mouseClick(&calls, Qt::LeftButton, {},
                          QPoint(20, (first.rect.top + first.rect.bottom) / 2));
        EXPECT_TRUE(calls.Selected().has_value());
        calls.setFocus();
        return calls;
    }
};

// A missed call from a service code, called back with Return on its row: no call is asked for,
// the operator reads why with the service named, and the code she types herself still goes out.
TEST_P(ReceivedServiceCodes, ACallBackFromTheHistoryRunsNoServiceAndSaysWhich) {
    const ReceivedCode& row = GetParam();
    ReportCallRecord(std::string(row.number) + "@127.0.0.1", 1);
    CCallHistoryList& calls = OnlyRow();
    const int since = exchange.NextIndex();
    QTest::keyClick(&calls, Qt::Key_Return);
    const QString notice =
        OwnText(StringId::kNotCalledOwnServiceCode,
                {ShownNumber(row.number), ShownOneLine(std::string_view(row.service))})
            .Text();
    CLabel& status = *Dialer().findChild<CLabel*>("dialerStatus");
    ASSERT_TRUE(ProcessUntil([&] { return status.Text() == notice; }))
        << status.Text().toStdString();
    // The notice names the service and the number, its blanks filled.
    EXPECT_TRUE(notice.contains(QString::fromUtf8(row.service)) &&
                !notice.contains(QLatin1Char('%')))
        << notice.toStdString();
    EXPECT_TRUE(NoCallRequested(since));
    EXPECT_TRUE(Box().Text().isEmpty()) << Box().Text().toStdString();

    // A double-click hands the number to the phone pane, where Enter would dial it as the
    // operator's own: the pane does not take it.
    const CHalyxHistoryList::ListRow& first = calls.Rows().front();
    QTest::mouseDClick(&calls, Qt::LeftButton, {},
                       QPoint(20, (first.rect.top + first.rect.bottom) / 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Box().Text().isEmpty()) << Box().Text().toStdString();
    EXPECT_TRUE(NoCallRequested(since));
    EXPECT_EQ(Log().find(std::string("Service code not allowed")), std::string::npos);

    // Typed by the operator, the code is hers, and it runs.
    Dialer().setFocus();
    TypeDigits(row.number);
    Press(Qt::Key_Return);
    const std::optional<RecordedDocument> handed =
        WaitDocument({{"method", "transfercall"}}, since);
    ASSERT_TRUE(handed.has_value()) << "the typed code placed no call";
    EXPECT_EQ(handed->params.at(1), "pbx:" + std::string(row.number));
}

INSTANTIATE_TEST_SUITE_P(Codes, ReceivedServiceCodes, ::testing::ValuesIn(kReceivedCodes));

// The exchange lists a park orbit whose number ends in a right-to-left mark; its card shows
// "229". A call parked there is picked up with Return on the card: the exchange is asked for 229,
// without the mark.
class MarkedOrbit : public WholeProgram {};

TEST_F(MarkedOrbit, APickUpFromItDialsTheOrbitAsShown) {
    const std::string marked = "229\u200F";
    StartExchange(LegsAsTheExchangeRunsThem());
    StartConsole({"201", marked});
    SignIn({{marked, kExtCallPark}});
    OwnPresence("Online");
    ASSERT_TRUE(ProcessUntil([&] { return Dialer().LineStatus() == RoutedDialer::kLineReady; }));
    const std::optional<RecordedDocument> orbit = WaitSubscription(3, marked);
    ASSERT_TRUE(orbit.has_value()) << "the orbit's calls were never subscribed to";
    const json parked = {{"CallID", "7001"},
                         {"CallType", 0},
                         {"DlgState", 4},
                         {"Dir", 0},
                         {"CallState", 1},
                         {"Dur", 0},
                         {"Remote", "\"Carl\" <sip:203@127.0.0.1>"},
                         {"Local", "sip:" + marked + "@127.0.0.1"}};
    SendOptions options;
    options.link = orbit->link;
    ASSERT_TRUE(exchange.Notify(kCallService + "dlgarrived",
                                json::array({orbit->id, json::array({parked})}), options));
    WatchedPhone* phone = Phone(marked);
    ASSERT_NE(phone, nullptr);
    ASSERT_TRUE(ProcessUntil([&] { return phone->callCount > 0; }));
    CHalyxCard* card = WatchView().List().FindCard(*phone);
    ASSERT_NE(card, nullptr);
    const int since = exchange.NextIndex();
    card->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Return);
    const std::optional<RecordedDocument> handed =
        WaitDocument({{"method", "transfercall"}}, since);
    ASSERT_TRUE(handed.has_value()) << "nothing was picked up";
    EXPECT_EQ(handed->params.at(1), "pbx:229");
    EXPECT_EQ(Log().find("Pickup Call: ext = " + marked), std::string::npos);
}

}  // namespace
