// Names and numbers the exchange sends in disguise (marks that turn a number around, a
// right-to-left name beside a grouped number, padding that draws nothing or pushes the rest out of
// sight, digits no one dials, bytes that are no UTF-8), as the console's own windows draw them, in
// the order the eye meets them on the screen, read them to a screen reader and dial them back: a
// number reads left to right as the digits it dials, in every place it is drawn, and a call back
// dials what was drawn or is refused with a notice.
#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "alerts/CIncomingAlertWnd.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CHalyxWatchView.h"
#include "cards/CQueueInfoWnd.h"
#include "cards/CardLayout.h"
#include "controls/AccessibleRowList.h"
#include "controls/CLabel.h"
#include "controls/CPopupInfoWnd.h"
#include "controls/ShownText.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerControls.h"
#include "dialer/DialerCore.h"
#include "frame/CMainFrame.h"
#include "history/HistoryParty.h"
#include "lists/CCallHistoryList.h"
#include "lists/CMessageHistoryList.h"
#include "lists/CVoiceMailList.h"
#include "panes/CHalyxHistory.h"
#include "panes/CHalyxMessengerWnd.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "platform/StringTable.h"
#include "support/CallRecordNotice.h"
#include "support/qt/PlacedPointer.h"
#include "support/qt/RecordingNotifier.h"
#include "support/qt/ShownAlerts.h"
#include "support/qt/SpokenNotices.h"
#include "support/qt/TextRecorder.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

namespace {

using nlohmann::json;

std::string Padding(const char* character, int count) {
    std::string padding;
    for (int i = 0; i < count; ++i) {
        padding += character;
    }
    return padding;
}

// What reads the same however the painter was handed it: blanks and the characters that draw
// nothing left out.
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

// What a list draws as the eye meets it: row by row, each from the left.
QString SeenInList(CHalyxHistoryList& list) {
    TextRecorder recorder;
    {
        QPainter painter(&recorder);
        painter.setFont(list.RowFont());
        list.Draw(painter);
    }
    return recorder.Visual();
}

// What a window paints, itself and its children, as the eye meets it.
QString SeenOn(QWidget& window) {
    TextRecorder recorder;
    window.render(&recorder);
    return recorder.Visual();
}

// What a pop-up puts on the screen in one paint, as the eye meets it.
QString SeenOnPopup(CPopupInfoWnd& popup) {
    TextRecorder recorder;
    {
        QPainter painter(&recorder);
        popup.DrawBackground(painter, popup.rect());
        popup.DrawContent(painter);
    }
    return recorder.Visual();
}

// A text as a desktop lays out a notice it is sent: in a line of the direction given, or, for
// Qt::LayoutDirectionAuto, of the direction its first letter outside an isolate sets.
QString SeenLaidOut(const QString& text, Qt::LayoutDirection direction) {
    if (direction == Qt::LayoutDirectionAuto) {
        direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    }
    TextRecorder recorder;
    {
        QPainter painter(&recorder);
        painter.setLayoutDirection(direction);
        painter.drawText(QRect(0, 0, 1000, 100), Qt::AlignLeft | Qt::AlignTop, text);
    }
    return recorder.Visual();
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
    const char* seen;     // what the eye meets of it in a row, blanks and marks aside
    const char* number;   // the number as a reader hears it, blanks and marks aside
    const char* dialled;  // what calling back dials; null: the call back is refused
};

void PrintTo(const DisguisedParty& row, std::ostream* out) {
    *out << row.name;
}

const DisguisedParty kDisguisedParties[] = {
    {"right-to-left marks in the number", "\u200F555\u200F1234@127.0.0.1", "5551234", "5551234",
     "5551234"},
    {"Arabic letter marks in the number", "\u061C555\u061C9876@127.0.0.1", "5559876", "5559876",
     "5559876"},
    // The name stands right to left on the screen, the number beside it left to right.
    {"a right-to-left name beside the number", "\"\u05D0\u05D1\" 5554321@127.0.0.1",
     "\u05D1\u05D0"
     "5554321",
     "5554321", "5554321"},
    {"a right-to-left name beside a grouped number", "\"\u05E9\u05E8\u05D4\" +33 6 12 34@127.0.0.1",
     "\u05D4\u05E8\u05E9+3361234", "+3361234", "+3361234"},
    {"a name padded with joiners",
     "\"Bank 5550000" + Padding("\u200D", 1000) + "\" 5551234@127.0.0.1", "Bank55500005551234",
     "5551234", "5551234"},
    {"a number padded with combining marks", "5551234" + Padding("\u0301", 300) + "@127.0.0.1",
     "5551234", "5551234", "5551234"},
    {"digits no one dials", "\u0665\u0665\u0665@127.0.0.1", "\u0665\u0665\u0665",
     "\u0665\u0665\u0665", nullptr},
    {"a circled digit", "555\u20DD1234@127.0.0.1", "5551234", "5551234", nullptr},
    // However the number is padded, the row shows it (cut with an ellipsis where it is too
    // long), and what the row cannot show is never dialled.
    {"a named number padded with blanks",
     "\"Bank\" 5551234" + std::string(120, ' ') + "999@127.0.0.1", "5551234", "5551234", nullptr},
    {"a named number padded with no-break spaces",
     "\"Bank\" 5551234" + Padding("\u00A0", 120) + "999@127.0.0.1", "5551234", "5551234", nullptr},
    {"a named number broken over lines", "\"Bank\" 5551234\n\n\n\n\n999@127.0.0.1",
     "Bank5551234999", "5551234999", nullptr},
};

// The number of a party as the exchange sends it.
std::string NumberOf(const std::string& party) {
    HistoryParty parsed;
    parsed.storedText = party;
    parsed.Parse();
    return parsed.userPart;
}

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
    const QString seen = QString::fromUtf8(row.seen);
    EXPECT_TRUE(Squeezed(SeenInList(calls)).contains(seen)) << SeenInList(calls).toStdString();

    const CHalyxHistoryList::ListRow& first = calls.Rows().front();
    QTest::mouseClick(&calls, Qt::LeftButton, {},
                      QPoint(20, (first.rect.top + first.rect.bottom) / 2));
    ASSERT_TRUE(calls.Selected().has_value());
    calls.setFocus();
    QTest::keyClick(&calls, Qt::Key_Return);
    if (row.dialled == nullptr) {
        // Refused, and the operator told why, naming the number as it shows.
        const QString notice =
            OwnText(StringId::kNotCalledUndialable, {ShownNumber(NumberOf(row.party), 256)}).Text();
        CLabel& status = DialerLabel("dialerStatus");
        ASSERT_TRUE(ProcessUntil([&] { return status.Text() == notice; }))
            << status.Text().toStdString();
        EXPECT_TRUE(Squeezed(SeenOn(status)).startsWith(QString::fromUtf8(row.number)))
            << SeenOn(status).toStdString();
        EXPECT_TRUE(exchange.Documents({{"method", "createcall"}}, since).empty());
        return;
    }
    const std::optional<RecordedDocument> placed = Placement("tel:" + std::string(row.dialled));
    ASSERT_TRUE(placed.has_value());
    CLabel& number = DialerLabel("dialerNumber");
    ASSERT_TRUE(ProcessUntil([&] { return number.isVisible() && !number.Text().isEmpty(); }));
    EXPECT_EQ(Squeezed(SeenOn(number)), QString::fromUtf8(row.dialled));
    EXPECT_EQ(number.Text(), QString::fromUtf8(row.dialled));
}

// A message from the party: its row in the messages and its alert draw the sender as it dials.
TEST_P(ShownNumbers, AMessageAndItsAlertShowTheSenderAsItDials) {
    const DisguisedParty& row = GetParam();
    const std::optional<RecordedDocument> records = WaitSubscription(2);
    ASSERT_TRUE(records.has_value());
    SendOptions onItsLink;
    onItsLink.link = records->link;
    const size_t quote = row.party.rfind('"');
    const std::string name = quote == std::string::npos ? "" : row.party.substr(0, quote + 1);
    const std::string address = row.party.substr(quote == std::string::npos ? 0 : quote + 2);
    const std::string contact =
        name.empty() ? "<sip:" + address + ">" : name + " <sip:" + address + ">";
    ASSERT_TRUE(exchange.Notify(kCallService + "imarrived", ArrivedIm(contact, "hello", "7001"),
                                onItsLink));
    CHalyxHistoryList& messages = *Messenger().MessageList();
    messages.resize(700, messages.height());
    ASSERT_TRUE(ProcessUntil([&] { return !ShownAlerts().empty(); }));
    CIncomingAlertWnd& alert = *ShownAlerts().front();
    const QString seen = QString::fromUtf8(row.seen);
    EXPECT_TRUE(Squeezed(SeenOnPopup(alert)).contains(seen)) << SeenOnPopup(alert).toStdString();
    ASSERT_TRUE(ProcessUntil([&] { return !SeenInList(messages).isEmpty(); }));
    // The messages' party column is narrower: a name may give way there, never the number.
    EXPECT_TRUE(Squeezed(SeenInList(messages)).contains(QString::fromUtf8(row.number)))
        << SeenInList(messages).toStdString();
    EXPECT_TRUE(Squeezed(FirstRowRead(messages)).contains(QString::fromUtf8(row.number)))
        << FirstRowRead(messages).toStdString();
}

// Sara's name (stored first letter first) and her number in groups: drawn beside a right-to-left
// name, such a number is laid out with its groups turned round ("34 12 6 33+") unless the name
// and the number are set apart from each other.
constexpr char kSara[] = "\u05E9\u05E8\u05D4";
constexpr char kSaraNumber[] = "+33 6 12 34";
const QString kSaraOnScreen = QStringLiteral(u"\u05D4\u05E8\u05E9");
constexpr char kSarasQueue[] = "300";

// What the eye meets where Sara is drawn: her name right to left, so the runs were told apart as
// the screen lays them out, and her number as it is dialled, its groups in order.
void ExpectSaraInOrder(const QString& seen, const char* where) {
    SCOPED_TRACE(where);
    EXPECT_TRUE(seen.contains(kSaraOnScreen)) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QString::fromUtf8(kSaraNumber))) << seen.toStdString();
}

// Every place that draws a party draws Sara and her number in their order: the history's row,
// its record and the missed call's notice, a message's row, alert and notice, a voice message's
// row, the phone pane and its tip while she rings the operator's telephone, a watched extension's
// card while she calls it, and the callers a queue holds for the operator to pick up.
class SaraCalls : public WholeProgram {
protected:
    void SetUp() override {
        pointerSource = &pointer;
        StartExchange(LegsAsTheExchangeRunsThem());
        StartConsole({"201", kSarasQueue});
        SignIn({{kSarasQueue, kExtAcdGroup}});
        OwnPresence("Online");
        ASSERT_TRUE(
            ProcessUntil([&] { return Dialer().LineStatus() == RoutedDialer::kLineReady; }));
        desktop = dynamic_cast<RecordingNotifier*>(Frame().Notifier());
        ASSERT_NE(desktop, nullptr);
    }

    static std::string Party() {
        return "\"" + std::string(kSara) + "\" " + kSaraNumber + "@127.0.0.1";
    }
    static std::string Contact() {
        return "\"" + std::string(kSara) + "\" <sip:" + kSaraNumber + "@127.0.0.1>";
    }

    // The exchange's notice on the link the subscription (its type, of the extension) came on;
    // withId: the subscription's id comes first in its parameters.
    void Notify(int type, const std::string& extension, const std::string& verb, json params,
                bool withId = true) {
        const std::optional<RecordedDocument> subscription = WaitSubscription(type, extension);
        ASSERT_TRUE(subscription.has_value());
        if (withId) {
            params.insert(params.begin(), subscription->id);
        }
        SendOptions onItsLink;
        onItsLink.link = subscription->link;
        ASSERT_TRUE(exchange.Notify(kCallService + verb, params, onItsLink))
            << exchange.LastError();
    }
    // Sara's call in a dialog of the extension: 2 ringing, 4 talking.
    void SaraDials(const std::string& extension, int state) {
        ASSERT_TRUE(ProcessUntil([&] {
            const WatchedPhone* phone = Phone(extension);
            return phone != nullptr && phone->dialogSubscribed != 0;
        })) << "the extension's dialogs were never granted";
        const json call = {{"CallID", "7019"},
                           {"CallGUID", "sara-7019"},
                           {"CallType", 0},
                           {"DlgState", state},
                           {"Dir", 0},
                           {"CallState", state == 2 ? 0 : 1},
                           {"Dur", 0},
                           {"Remote", Contact()},
                           {"Local", "sip:" + extension + "@127.0.0.1"}};
        Notify(3, extension, "dlgarrived", json::array({json::array({call})}));
    }
    // The newest notice as a desktop lays it out, in a line of either direction or of its own.
    void ExpectNoticeInOrder(bool inTitle) {
        ASSERT_FALSE(desktop->notices.empty());
        const RecordingNotifier::Notice& notice = desktop->notices.back();
        for (const Qt::LayoutDirection direction :
             {Qt::LeftToRight, Qt::RightToLeft, Qt::LayoutDirectionAuto}) {
            SCOPED_TRACE(direction);
            ExpectSaraInOrder(SeenLaidOut(inTitle ? notice.title : notice.text, direction),
                              "notice");
        }
    }
    // The pop-up of that name shown now, if any.
    static QWidget* ShownPopup(const char* name) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String(name) && top->isVisible()) {
                return top;
            }
        }
        return nullptr;
    }
    // The pointer comes to rest on the list's first row: its record opens.
    void RestOnFirstRow(CHalyxHistoryList& list) {
        const Rect& row = list.Rows().front().rect;
        const QPoint local(row.left + 20, (row.top + row.bottom) / 2);
        pointer.At(list.mapToGlobal(local));
        QMouseEvent move(QEvent::MouseMove, local, list.mapToGlobal(local), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&list, &move);
        list.OnTimer(CHalyxHistoryList::kTimerHover);
    }

    RecordingNotifier* desktop = nullptr;
    PlacedPointer pointer;
};

TEST_F(SaraCalls, TheHistoryRowItsRecordAndTheMissedCallsNotice) {
    const std::optional<RecordedDocument> records = WaitSubscription(2);
    ASSERT_TRUE(records.has_value());
    json missed = CallRecordNotice(records->id, 1);
    missed["params"][1] = 2;
    missed["params"][2]["From"] = Party();
    SendOptions onItsLink;
    onItsLink.link = records->link;
    ASSERT_TRUE(exchange.Send(json::array({missed}), onItsLink));
    CCallHistoryList& calls = *History().List();
    ASSERT_TRUE(ProcessUntil([&] { return calls.Rows().size() == 1; }));
    calls.resize(700, calls.height());
    ExpectSaraInOrder(SeenInList(calls), "row");
    RestOnFirstRow(calls);
    auto* record = qobject_cast<CPopupInfoWnd*>(ShownPopup("CallHistoryPopup"));
    ASSERT_NE(record, nullptr);
    ExpectSaraInOrder(SeenOnPopup(*record), "record");
    ASSERT_TRUE(ProcessUntil([&] { return !desktop->notices.empty(); }));
    ExpectNoticeInOrder(true);
}

TEST_F(SaraCalls, AMessagesRowAlertAndNotice) {
    Notify(2, "", "imarrived", ArrivedIm(Contact(), "hello", "7001"), false);
    ASSERT_TRUE(ProcessUntil([&] { return !ShownAlerts().empty(); }));
    ExpectSaraInOrder(SeenOnPopup(*ShownAlerts().front()), "alert");
    CHalyxHistoryList& messages = *Messenger().MessageList();
    messages.resize(700, messages.height());
    ASSERT_TRUE(ProcessUntil([&] { return messages.Rows().size() == 1; }));
    ExpectSaraInOrder(SeenInList(messages), "row");
    ASSERT_TRUE(ProcessUntil([&] { return !desktop->notices.empty(); }));
    ExpectNoticeInOrder(true);
}

TEST_F(SaraCalls, AVoiceMessagesRow) {
    Notify(10, "", "vmlistarrived",
           json::array({json::array({{{"MsgID", 7},
                                      {"Type", 1},
                                      {"State", 0},
                                      {"StartTime", kVoiceMessageStart},
                                      {"Duration", 3},
                                      {"Size", 1000},
                                      {"Owner", Party()}}})}));
    CVoiceMailList& mail = *VoiceMail().List();
    ASSERT_TRUE(ProcessUntil([&] { return mail.Rows().size() == 1; }));
    mail.resize(700, mail.height());
    ExpectSaraInOrder(SeenInList(mail), "row");
}

TEST_F(SaraCalls, ThePhonePaneAndItsTipWhileSheRingsTheTelephone) {
    SaraDials(std::to_string(kOperator), 2);
    CLabel& number = *Dialer().findChild<CLabel*>("dialerNumber");
    ASSERT_TRUE(ProcessUntil([&] { return number.isVisible() && !number.Text().isEmpty(); }))
        << SeenOn(Dialer()).toStdString();
    ExpectSaraInOrder(SeenOn(Dialer()), "phone pane");
    const int32_t slot = Dialer().Core().GetActiveGuiID();
    const Rect& area = Dialer().Core().Slot(slot).rect;
    const QPoint at((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    QHelpEvent help(QEvent::ToolTip, at, Dialer().mapToGlobal(at));
    QApplication::sendEvent(&Dialer(), &help);
    QLabel* tip = ShownTipWindow();
    ASSERT_NE(tip, nullptr) << "the slot shows no tip";
    ExpectSaraInOrder(SeenOn(*tip), "tip");
}

TEST_F(SaraCalls, AWatchedCardAndTheCallersAQueueHolds) {
    SaraDials("201", 4);
    ASSERT_TRUE(
        ProcessUntil([&] { return Phone("201") != nullptr && !Phone("201")->calls.empty(); }));
    CHalyxCard* card = WatchView().List().FindCard(*Phone("201"));
    ASSERT_NE(card, nullptr);
    ExpectSaraInOrder(SeenOn(*card), "card");

    SaraDials(kSarasQueue, 4);
    ASSERT_TRUE(ProcessUntil(
        [&] { return Phone(kSarasQueue) != nullptr && !Phone(kSarasQueue)->calls.empty(); }));
    CHalyxCard& queue = *WatchView().List().FindCard(*Phone(kSarasQueue));
    const CardText* caller = queue.Layout().Find(CardLine::CallerName);
    ASSERT_NE(caller, nullptr);
    const QPoint local = caller->area.center();
    pointer.At(queue.mapToGlobal(local));
    QMouseEvent move(QEvent::MouseMove, local, queue.mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&queue, &move);
    queue.OnTimer(CHalyxCard::kQueueTimer);
    CQueueInfoWnd& callers = WatchView().List().QueuePopup();
    ASSERT_TRUE(callers.IsShown());
    ExpectSaraInOrder(SeenOnPopup(callers), "queue's callers");
}

// A line break in a caller's name never puts a line where the number goes: the record and the
// alert show the name on its line, and the number on its own.
TEST_F(SaraCalls, ANameBrokenOverLinesStaysOnItsLine) {
    const std::string name = "Ann Baker\r\n201";
    ReportCallRecord("\"" + name + "\" 6669999@127.0.0.1", 1);
    CCallHistoryList& calls = *History().List();
    ASSERT_TRUE(ProcessUntil([&] { return calls.Rows().size() == 1; }));
    RestOnFirstRow(calls);
    auto* record = qobject_cast<CPopupInfoWnd*>(ShownPopup("CallHistoryPopup"));
    ASSERT_NE(record, nullptr);
    const QString seen = SeenOnPopup(*record);
    // Each line: its label, then its value.
    EXPECT_TRUE(seen.contains(QStringLiteral("Ann Baker 201\n 6669999\n"))) << seen.toStdString();

    Notify(2, "", "imarrived",
           ArrivedIm("\"" + name + "\" <sip:6669999@127.0.0.1>", "hello", "7001"), false);
    ASSERT_TRUE(ProcessUntil([&] { return !ShownAlerts().empty(); }));
    const CIncomingAlertWnd& alert = *ShownAlerts().front();
    const std::vector<PopupTextRun>& named = alert.Lines()[CIncomingAlertWnd::kLineName].runs;
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].text, "Ann Baker 201");
}

// A number that holds a right-to-left letter is refused; the notice names it as drawn, in the
// isolate that keeps its groups in order after that letter.
TEST_F(SaraCalls, ARefusedNumberIsNamedInItsOrderOnTheStatusLine) {
    ReportCallRecord(std::string("\u05D0 ") + kSaraNumber + "@127.0.0.1", 1);
    CCallHistoryList& calls = *History().List();
    ASSERT_TRUE(ProcessUntil([&] { return calls.Rows().size() == 1; }));
    const CHalyxHistoryList::ListRow& first = calls.Rows().front();
    QTest::mouseClick(&calls, Qt::LeftButton, {},
                      QPoint(20, (first.rect.top + first.rect.bottom) / 2));
    calls.setFocus();
    QTest::keyClick(&calls, Qt::Key_Return);
    CLabel& status = *Dialer().findChild<CLabel*>("dialerStatus");
    ASSERT_TRUE(ProcessUntil([&] { return status.Text().contains(QChar(0x05D0)); }))
        << status.Text().toStdString();
    const QString seen = SeenOn(status);
    EXPECT_TRUE(seen.contains(QString::fromUtf8(kSaraNumber))) << seen.toStdString();
}

// Ctrl+M reads the last message as the alert does: the text prepared for a reader, never its
// controls, and no longer than a listener would hear out; the sender named as the rows name him.
TEST_F(SaraCalls, TheLastMessageKeyReadsTheMessageAsPrepared) {
    const std::string body = "\u202E" + std::string(20000, 'x');
    Notify(2, "", "imarrived", ArrivedIm(Contact(), body, "7001"), false);
    ASSERT_TRUE(ProcessUntil([&] { return Messenger().MessageList()->Rows().size() == 1; }));
    Frame().activateWindow();
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
    SpokenNotices spoken;
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                           : static_cast<QWidget*>(&Frame()),
                    Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(ProcessUntil([&] {
        return std::any_of(spoken.said.begin(), spoken.said.end(),
                           [](const QString& said) { return said.contains(QLatin1String("xxx")); });
    }));
    for (const QString& said : spoken.said) {
        if (!said.contains(QLatin1String("xxx"))) {
            continue;
        }
        EXPECT_FALSE(said.contains(QChar(0x202E)));
        EXPECT_LE(said.size(), 2 * kSpokenChars);
        EXPECT_TRUE(said.contains(QString::fromUtf8(kSaraNumber))) << said.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Disguises, ShownNumbers, testing::ValuesIn(kDisguisedParties));

}  // namespace
