// Names and numbers the exchange sends in disguise (marks that turn a number around, a
// right-to-left name beside a number, padding that draws nothing, digits no one dials), as the
// console's own windows draw them, read them to a screen reader and dial them back: a number
// reads left to right as the digits it dials, and a call back dials what was drawn or is refused
// with a notice.
#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QTest>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "alerts/CIncomingAlertWnd.h"
#include "controls/CLabel.h"
#include "controls/ShownText.h"
#include "dialer/CHalyxDialer.h"
#include "frame/CMainFrame.h"
#include "lists/CCallHistoryList.h"
#include "lists/CMessageHistoryList.h"
#include "panes/CHalyxHistory.h"
#include "panes/CHalyxMessengerWnd.h"
#include "platform/StringTable.h"
#include "support/qt/ShownAlerts.h"
#include "support/qt/TextRecorder.h"

namespace {

using nlohmann::json;

std::string Padding(const char* character, int count) {
    std::string padding;
    for (int i = 0; i < count; ++i) {
        padding += character;
    }
    return padding;
}

// What reads the same in whatever pieces a painter was handed it: the pieces in the order they
// were drawn, without blanks and without the characters that draw nothing.
QString Squeezed(const QString& text) {
    QString squeezed;
    for (const QChar unit : text) {
        if (!unit.isSpace() && !DrawsNothing(unit.unicode()) &&
            !IsDirectionControl(unit.unicode())) {
            squeezed.append(unit);
        }
    }
    return squeezed;
}

QString Joined(const std::vector<QString>& pieces) {
    QString joined;
    for (const QString& piece : pieces) {
        joined += piece;
    }
    return joined;
}

// The texts a list draws, as the painter was handed them, left to right, row by row.
QString DrawnByList(CHalyxHistoryList& list) {
    TextRecorder recorder;
    {
        QPainter painter(&recorder);
        painter.setFont(list.RowFont());
        list.Draw(painter);
    }
    return Joined(recorder.texts);
}

// The texts a window paints, itself and its children.
QString DrawnByWindow(QWidget& window) {
    TextRecorder recorder;
    window.render(&recorder);
    return Joined(recorder.texts);
}

// The texts an alert hands the painter: the runs of its lines.
QString DrawnByAlert(const CIncomingAlertWnd& alert) {
    QString drawn;
    for (const PopupInfoLine& line : alert.Lines()) {
        for (const PopupTextRun& run : line.runs) {
            drawn += QString::fromStdString(run.text);
        }
    }
    return drawn;
}

QString FirstRowRead(QWidget& list) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&list);
    QAccessibleInterface* row =
        face != nullptr && face->childCount() > 0 ? face->child(0) : nullptr;
    return row != nullptr ? row->text(QAccessible::Name) : QString();
}

struct DisguisedParty {
    const char* name;
    std::string party;    // as the exchange sends it, "\"name\" number@host"
    const char* shown;    // what reads left to right, blanks and marks aside
    const char* dialled;  // what calling back dials; null: the call back is refused
};

void PrintTo(const DisguisedParty& row, std::ostream* out) {
    *out << row.name;
}

const DisguisedParty kDisguisedParties[] = {
    {"right-to-left marks in the number", "\u200F555\u200F1234@127.0.0.1", "5551234", "5551234"},
    {"Arabic letter marks in the number", "\u061C555\u061C9876@127.0.0.1", "5559876", "5559876"},
    {"a right-to-left name beside the number", "\"\u05D0\u05D1\" 5554321@127.0.0.1",
     "\u05D0\u05D1"
     "5554321",
     "5554321"},
    {"a name padded with joiners",
     "\"Bank 5550000" + Padding("\u200D", 1000) + "\" 5551234@127.0.0.1", "Bank55500005551234",
     "5551234"},
    {"a number padded with combining marks", "5551234" + Padding("\u0301", 300) + "@127.0.0.1",
     "5551234", "5551234"},
    {"digits no one dials", "\u0665\u0665\u0665@127.0.0.1", "\u0665\u0665\u0665", nullptr},
};

class ShownNumbers : public WholeProgram, public testing::WithParamInterface<DisguisedParty> {
protected:
    void SetUp() override {
        StartExchange(LegsAsTheExchangeRunsThem());
        StartConsole();
        SignIn();
        OwnPresence("Online");
        ASSERT_TRUE(
            ProcessUntil([&] { return Dialer().LineStatus() == RoutedDialer::kLineReady; }));
    }
    CLabel& DialerLabel(const char* name) const { return *Dialer().findChild<CLabel*>(name); }
};

// The call history row draws the caller as it dials, reads it so, and Return calls back what it
// drew; the phone pane then shows the number it calls the same way.
TEST_P(ShownNumbers, ACallBackDialsWhatTheHistoryShows) {
    const DisguisedParty& row = GetParam();
    const int since = exchange.NextIndex();
    ReportCallRecord(row.party, 1);
    CCallHistoryList& calls = *History().List();
    ASSERT_TRUE(ProcessUntil([&] { return calls.Rows().size() == 1; }));
    // As wide as the operator may drag the pane: the party column holds a name and its number.
    calls.resize(700, calls.height());
    const QString shown = QString::fromUtf8(row.shown);
    EXPECT_TRUE(Squeezed(DrawnByList(calls)).startsWith(shown)) << DrawnByList(calls).toStdString();
    EXPECT_TRUE(Squeezed(FirstRowRead(calls)).contains(shown)) << FirstRowRead(calls).toStdString();

    const CHalyxHistoryList::ListRow& first = calls.Rows().front();
    QTest::mouseClick(&calls, Qt::LeftButton, {},
                      QPoint(20, (first.rect.top + first.rect.bottom) / 2));
    ASSERT_TRUE(calls.Selected().has_value());
    calls.setFocus();
    QTest::keyClick(&calls, Qt::Key_Return);
    if (row.dialled == nullptr) {
        // Refused, and the operator told why, naming the number as it shows.
        const QString notice =
            OwnText(4189, {ShownNumber(row.party.substr(0, row.party.find('@')))}).Text();
        ASSERT_TRUE(ProcessUntil([&] {
            return Squeezed(DialerLabel("dialerStatus").Text()) == Squeezed(notice);
        })) << DialerLabel("dialerStatus").Text().toStdString();
        EXPECT_TRUE(Squeezed(DrawnByWindow(DialerLabel("dialerStatus"))).contains(shown));
        EXPECT_TRUE(exchange.Documents({{"method", "createcall"}}, since).empty());
        return;
    }
    const std::optional<RecordedDocument> placed = Placement("tel:" + std::string(row.dialled));
    ASSERT_TRUE(placed.has_value());
    CLabel& number = DialerLabel("dialerNumber");
    ASSERT_TRUE(ProcessUntil([&] { return number.isVisible() && !number.Text().isEmpty(); }));
    EXPECT_EQ(Squeezed(DrawnByWindow(number)), QString::fromUtf8(row.dialled));
    EXPECT_EQ(number.Text(), QString::fromUtf8(row.dialled));
}

// A message from the party: its row in the messages and its alert draw the sender as it dials.
TEST_P(ShownNumbers, AMessageAndItsAlertShowTheSenderAsItDials) {
    const DisguisedParty& row = GetParam();
    const std::optional<RecordedDocument> records = WaitSubscription(2);
    ASSERT_TRUE(records.has_value());
    SendOptions onItsLink;
    onItsLink.link = records->link;
    const std::string address = row.party.substr(row.party.find_last_of(" \"") + 1);
    const std::string name =
        row.party.front() == '"' ? row.party.substr(0, row.party.find_last_of(' ')) : "";
    const std::string contact =
        name.empty() ? "<sip:" + address + ">" : name + " <sip:" + address + ">";
    ASSERT_TRUE(exchange.Notify(kCallService + "imarrived", ArrivedIm(contact, "hello", "7001"),
                                onItsLink));
    CHalyxHistoryList& messages = *Messenger().MessageList();
    messages.resize(700, messages.height());
    ASSERT_TRUE(ProcessUntil([&] { return !ShownAlerts().empty(); }));
    const QString shown = QString::fromUtf8(row.shown);
    CIncomingAlertWnd& alert = *ShownAlerts().front();
    EXPECT_TRUE(Squeezed(DrawnByAlert(alert)).contains(shown)) << DrawnByAlert(alert).toStdString();
    EXPECT_TRUE(Squeezed(alert.accessibleName()).contains(shown))
        << alert.accessibleName().toStdString();
    ASSERT_TRUE(ProcessUntil([&] { return !DrawnByList(messages).isEmpty(); }));
    EXPECT_TRUE(Squeezed(DrawnByList(messages)).contains(shown))
        << DrawnByList(messages).toStdString();
    EXPECT_TRUE(Squeezed(FirstRowRead(messages)).contains(shown))
        << FirstRowRead(messages).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Disguises, ShownNumbers, testing::ValuesIn(kDisguisedParties));

}  // namespace
