#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "callcontrol/CdrEvent.h"
#include "contacts/CContactStore.h"
#include "contacts/ContactLoad.h"
#include "controls/CHalyxCustomEdit.h"
#include "controls/CLabel.h"
#include "controls/CSearchTextBox.h"
#include "controls/CXeScrollBarBase.h"
#include "frame/ShellAccessibility.h"
#include "history/CHistoryManager.h"
#include "lists/CHalyxContactsTreeCtrl.h"
#include "lists/CVoiceMailList.h"
#include "lists/HistoryListColumns.h"
#include "lists/VoiceMailRows.h"
#include "panes/CHalyxContactsWnd.h"
#include "panes/CHalyxHistory.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "panes/ContactsPaneRules.h"
#include "platform/ManualClock.h"
#include "platform/MessageLoop.h"
#include "platform/Picture.h"
#include "platform/StringTable.h"
#include "popups/HistoryTexts.h"
#include "profile/HudConfig.h"
#include "support/qt/MainWindowRecorder.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/SpokenNotices.h"

namespace {

CdrEvent ShownCdr(const std::string& from, const std::string& to, int kind) {
    CdrEvent cdr;
    cdr.From = from;
    cdr.To = to;
    cdr.kind = static_cast<int16_t>(kind);
    cdr.StartTime = 1700000000;
    return cdr;
}

TEST(HistoryPane, RecordsFiltersAndClearing) {
    MainWindowRecorder mainWindow;
    CHistoryManager history(nullptr);
    HudConfig own;
    own.queueSipPhone = "100";
    own.ownFullName = "100";
    CHalyxHistory pane(&history, &own);
    ASSERT_TRUE(pane.Create(mainWindow.Handle()));
    pane.resize(320, 300);
    pane.show();

    pane.OnCdrArrived(ShownCdr("100", "201@pbx", 1));      // outgoing answered
    pane.OnCdrArrived(ShownCdr("202@pbx", "100", 2));      // missed
    pane.OnCdrArrived(ShownCdr("203@pbx", "100", 2));      // missed
    pane.OnCdrArrived(ShownCdr("203@pbx", "204@pbx", 2));  // not the operator's: dropped
    EXPECT_EQ(3u, pane.List()->Rows().size());
    EXPECT_TRUE(pane.Button(CHalyxHistory::kIdAll)->IsToggled());

    QTest::mouseClick(pane.Button(CHalyxHistory::kIdMissed), Qt::LeftButton);
    EXPECT_TRUE(pane.Button(CHalyxHistory::kIdMissed)->IsToggled());
    EXPECT_FALSE(pane.Button(CHalyxHistory::kIdAll)->IsToggled());
    EXPECT_EQ(2u, pane.List()->Rows().size());
    // A new missed call is stored, but the missed view shows it once chosen again.
    pane.OnCdrArrived(ShownCdr("205@pbx", "100", 2));
    EXPECT_EQ(2u, pane.List()->Rows().size());
    QTest::mouseClick(pane.Button(CHalyxHistory::kIdAll), Qt::LeftButton);
    EXPECT_EQ(4u, pane.List()->Rows().size());

    // Clearing the missed calls while All is toggled: the buttons stay, the view is empty.
    pane.ClearHistory(CHistoryManager::kCallType3);
    EXPECT_TRUE(pane.Button(CHalyxHistory::kIdAll)->IsToggled());
    EXPECT_TRUE(pane.List()->Rows().empty());
    QTest::mouseClick(pane.Button(CHalyxHistory::kIdAll), Qt::LeftButton);
    EXPECT_EQ(1u, pane.List()->Rows().size());
}

TEST(HistoryPane, WheelScrollsByRowsAndSmallTurnsDoNothing) {
    MainWindowRecorder mainWindow;
    CHistoryManager history(nullptr);
    HudConfig own;
    own.queueSipPhone = "100";
    CHalyxHistory pane(&history, &own);
    ASSERT_TRUE(pane.Create(mainWindow.Handle()));
    pane.resize(320, 200);
    pane.show();
    for (int i = 0; i < 40; ++i) {
        pane.OnCdrArrived(ShownCdr(std::to_string(300 + i) + "@pbx", "100", 1));
    }
    ASSERT_TRUE(pane.ScrollBar()->isVisible());
    const int row = pane.List()->GetRowHeight();
    QWheelEvent small(QPointF(50, 100), pane.mapToGlobal(QPointF(50, 100)), QPoint(),
                      QPoint(0, -100), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&pane, &small);
    EXPECT_EQ(0, pane.ScrollBar()->GetPos());
    QWheelEvent two(QPointF(50, 100), pane.mapToGlobal(QPointF(50, 100)), QPoint(), QPoint(0, -240),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&pane, &two);
    EXPECT_EQ(2 * row, pane.ScrollBar()->GetPos());
}

VoiceMailInfo ShownVoiceMail(int32_t id, uint32_t state, int64_t start) {
    VoiceMailInfo info;
    info.msgId = id;
    info.state = state;
    info.type = 1;
    info.startTime = start;
    info.owner = "\"Ann\" 101@pbx";
    return info;
}

class VoiceMailPaneFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pane.Create(mainWindow.Handle()));
        // Today is the day of the messages: their rows show the time of day alone.
        pane.List()->SetClock(clock);
        pane.resize(320, 300);
        pane.show();
        pane.List()->SetDialogs(
            [this](const std::string& question) {
                questions.push_back(question);
                return answer;
            },
            [this](const std::string& text) { told.push_back(text); });
        pane.OnVMListArrived({ShownVoiceMail(1, 0, 1700000000), ShownVoiceMail(2, 1, 1700000100)});
    }

    QPoint Cell(int64_t id, int fromRight) const {
        const VoiceMailRow* row = pane.List()->MailRows().Find(id);
        return QPoint(row->rect.right - fromRight, (row->rect.top + row->rect.bottom) / 2);
    }

    std::vector<MainWindowRecorder::Request> Sent(MessageCode code) const {
        std::vector<MainWindowRecorder::Request> sent;
        for (const auto& request : mainWindow.requests) {
            if (request.code == code) {
                sent.push_back(request);
            }
        }
        return sent;
    }

    ManualClock clock;
    MainWindowRecorder mainWindow;
    CHalyxVoiceMailWnd pane{"/nonexistent-voice-mail"};
    std::vector<std::string> questions;
    std::vector<std::string> told;
    bool answer = true;
};

TEST_F(VoiceMailPaneFixture, DeleteAsksThenTheNextListRemovesTheRow) {
    ASSERT_EQ(2u, pane.List()->Rows().size());
    answer = false;
    QTest::mouseClick(pane.List(), Qt::LeftButton, {}, Cell(1, 5));
    ASSERT_TRUE(pane.List()->Timers().IsRunning(CVoiceMailList::kTimerConfirm));
    pane.List()->OnTimer(CVoiceMailList::kTimerConfirm);
    ASSERT_EQ(1u, questions.size());
    EXPECT_NE(std::string::npos, questions[0].find("From: Ann 101"));
    EXPECT_TRUE(Sent(WM_MF_DELETE_VOICEMAIL).empty());  // No: nothing sent, the row stays

    answer = true;
    QTest::mouseClick(pane.List(), Qt::LeftButton, {}, Cell(1, 5));
    pane.List()->OnTimer(CVoiceMailList::kTimerConfirm);
    ASSERT_EQ(1u, Sent(WM_MF_DELETE_VOICEMAIL).size());
    EXPECT_EQ(1, Sent(WM_MF_DELETE_VOICEMAIL)[0].message.id);
    EXPECT_EQ(2u, pane.List()->Rows().size());  // until the exchange's next list
    pane.OnVMListArrived({ShownVoiceMail(2, 1, 1700000100)});
    ASSERT_EQ(1u, pane.List()->Rows().size());
    EXPECT_EQ(2, pane.List()->Rows()[0].id);
}

// The question names the caller as the row shows it: in its own order, on its line of the question.
TEST_F(VoiceMailPaneFixture, TheDeleteQuestionNamesTheCallerAsTheRowShowsIt) {
    struct Row {
        const char* name;
        const char* owner;
        const char* from;
    };
    const Row rows[] = {
        {"right-to-left override", "\"\u202EAnn\" \u202E101@pbx", "\nFrom: Ann 101\n"},
        {"embeddings and isolates", "\"\u2066Ann\u2069 \u202ABell\u202C\" 101@pbx",
         "\nFrom: Ann Bell 101\n"},
        {"line breaks", "\"Ann\r\nBell\" 101@pbx", "\nFrom: Ann Bell 101\n"},
    };
    answer = false;
    int32_t id = 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VoiceMailInfo info = ShownVoiceMail(++id, 0, 1700000000);
        info.owner = row.owner;
        pane.OnVMListArrived({info});
        questions.clear();
        QTest::mouseClick(pane.List(), Qt::LeftButton, {}, Cell(id, 5));
        pane.List()->OnTimer(CVoiceMailList::kTimerConfirm);
        ASSERT_EQ(1u, questions.size());
        EXPECT_NE(std::string::npos, questions[0].find(row.from)) << questions[0];
    }
}

TEST_F(VoiceMailPaneFixture, AMessageThatCannotPlaySaysSoInTheConsolesLanguage) {
    struct Row {
        uint16_t language;
        const char* shown;
    };
    const Row rows[] = {
        {strings::kEnglish, "Voice mail not played: no sound device"},
        {strings::kFrench, "Message vocal non écouté\u00a0: no sound device"},
        {strings::kSpanish, "Mensaje de voz no reproducido: no sound device"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        strings::SetUiLanguage(row.language);
        pane.OnVoiceMailNotPlayed(1, "no sound device");
        const auto* notice = pane.findChild<const CLabel*>("voiceMailNotice");
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->Text().toStdString(), row.shown);
    }
    strings::SetUiLanguage(strings::kEnglish);
}

// In a narrow pane (290 pixels, as the operator narrowed it) a caller's name and number show
// whole whenever the row has room for them beside the time, the duration and the two icons.
TEST_F(VoiceMailPaneFixture, ANarrowPaneShowsCallersWholeWhereTheRowHasRoom) {
    const char* callers[] = {"\"Courier\" 0761112233@pbx", "\"Head office\" 0201234567@pbx",
                             "\"Sam Stone\" 2301@pbx"};
    std::vector<VoiceMailInfo> messages;
    int32_t id = 10;
    for (const char* caller : callers) {
        VoiceMailInfo info = ShownVoiceMail(id, 0, 1700000000 + id);
        ++id;
        info.owner = caller;
        info.duration = 14;
        messages.push_back(info);
    }
    pane.OnVMListArrived(messages);
    int checked = 0;
    for (const int width : {290, 320}) {
        SCOPED_TRACE(width);
        pane.resize(width, 300);
        CVoiceMailList& list = *pane.List();
        ASSERT_EQ(list.Rows().size(), 3u);
        const QFontMetrics metrics(list.RowFont());
        for (int32_t shown = 10; shown < id; ++shown) {
            VoiceMessage message;
            ASSERT_TRUE(list.FindRow(shown, message));
            const QString whole = QString::fromStdString(PartyText(message.caller));
            SCOPED_TRACE(whole.toStdString());
            // What the row holds besides the party, each text with the gap after it.
            const int others = metrics.horizontalAdvance(QStringLiteral("00:00:00")) +
                               metrics.horizontalAdvance(QStringLiteral("0:00:14")) +
                               3 * HistoryListColumns::kTextGap + 2 * kVoiceMailIconWidth;
            if (metrics.horizontalAdvance(whole) + others > list.width()) {
                continue;  // the row has no room for the whole caller: it may be cut
            }
            ++checked;
            EXPECT_EQ(list.PartyCellText(message).toStdString(), whole.toStdString());
        }
    }
    EXPECT_GE(checked, 4) << "too few callers had room to show whole";
}

// In a narrow pane the notice takes the lines it needs, whole, and the list above it makes room;
// once it goes, the list has its room back.
TEST_F(VoiceMailPaneFixture, ANoticeTooLongForOneLineTakesMoreLinesAboveWhichTheListEnds) {
    strings::SetUiLanguage(strings::kFrench);
    pane.resize(290, 300);
    const QRect listAlone = pane.List()->geometry();
    pane.OnVoiceMailNotPlayed(1, strings::Load(StringId::kNoOutput));
    auto* notice = pane.findChild<CLabel*>("voiceMailNotice");
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->Text().toStdString(),
              "Message vocal non écouté\u00a0: Aucun périphérique de sortie audio");
    notice->grab();
    EXPECT_EQ(notice->ToolTipText().toStdString(), "") << "the notice is cut";
    EXPECT_GT(notice->height(), QFontMetrics(notice->Font()).height()) << "one line only";
    EXPECT_LT(pane.List()->geometry().bottom(), notice->geometry().top());
    EXPECT_LE(notice->geometry().bottom(), pane.height());
    // A message that plays takes the notice away.
    pane.SetActiveRow(1, 2);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(pane.List()->geometry(), listAlone);
    strings::SetUiLanguage(strings::kEnglish);
}

TEST_F(VoiceMailPaneFixture, PlayClickDownloadsOnceAndPlaysWhenTheDownloadEnds) {
    QTest::mouseClick(pane.List(), Qt::LeftButton, {}, Cell(1, 20));
    ASSERT_EQ(1u, Sent(WM_MF_PLAY_VOICEMAIL).size());
    EXPECT_EQ(1, pane.List()->MailRows().Downloading());
    EXPECT_TRUE(pane.List()->Timers().IsRunning(CVoiceMailList::kTimerAnimation));
    // While it downloads, play and delete clicks do nothing.
    QTest::mouseClick(pane.List(), Qt::LeftButton, {}, Cell(2, 20));
    QTest::mouseClick(pane.List(), Qt::LeftButton, {}, Cell(2, 5));
    EXPECT_EQ(1u, Sent(WM_MF_PLAY_VOICEMAIL).size());
    EXPECT_FALSE(pane.List()->Timers().IsRunning(CVoiceMailList::kTimerConfirm));

    EXPECT_EQ(1, pane.OnVoiceMailDownloaded(1, true, ""));
    EXPECT_FALSE(pane.List()->MailRows().Downloading());
    ASSERT_EQ(2u, Sent(WM_MF_PLAY_VOICEMAIL).size());
    EXPECT_EQ(1, Sent(WM_MF_PLAY_VOICEMAIL)[1].message.id);
    // A failed download ends the animation and says why under the list; an unknown message
    // changes nothing.
    QTest::mouseClick(pane.List(), Qt::LeftButton, {}, Cell(2, 20));
    EXPECT_EQ(1, pane.OnVoiceMailDownloaded(2, false, "The exchange has no file for the message"));
    EXPECT_EQ(3u, Sent(WM_MF_PLAY_VOICEMAIL).size());
    EXPECT_FALSE(pane.List()->MailRows().Downloading());
    const auto* notice = pane.findChild<const CLabel*>("voiceMailNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->Text().toStdString(),
              "Voice mail not played: The exchange has no file for the message");
    EXPECT_EQ(0, pane.OnVoiceMailDownloaded(9, true, ""));

    // The link drops during a download: the mark goes with the rows.
    QTest::mouseClick(pane.List(), Qt::LeftButton, {}, Cell(2, 20));
    pane.OnDisconnected(3);
    EXPECT_FALSE(pane.List()->MailRows().Downloading());
    EXPECT_TRUE(pane.List()->Rows().empty());
}

TEST_F(VoiceMailPaneFixture, OnlyAPressOnARowsTextMayStartADrag) {
    // The drag manager asks right after the press, before the release.
    CDragDropText probe;
    const auto mayDragAfterPress = [&](const QPoint& at) {
        QTest::mousePress(pane.List(), Qt::LeftButton, {}, at);
        const int64_t answer =
            pane.List()->OnDragDropMessage({UM_DD_DRAGTEXTALLOW, 0, nullptr, &probe});
        QTest::mouseRelease(pane.List(), Qt::LeftButton, {}, at);
        return answer;
    };
    EXPECT_EQ(1, mayDragAfterPress(Cell(2, 150)));
    EXPECT_EQ(0, mayDragAfterPress(Cell(2, 5)));  // the delete cell
    EXPECT_EQ(1, mayDragAfterPress(Cell(1, 150)));
}

TEST_F(VoiceMailPaneFixture, EmptyMailboxCountsEmptyTheList) {
    MwiInfo waiting;
    waiting.type = 0;
    waiting.newMsg = 1;
    pane.OnMwiListArrived({waiting});
    EXPECT_EQ(2u, pane.List()->Rows().size());
    MwiInfo empty;
    empty.type = 0;
    empty.newMsg = 0;
    empty.oldMsg = 0;
    pane.OnMwiListArrived({empty});
    EXPECT_TRUE(pane.List()->Rows().empty());
    EXPECT_TRUE(pane.Received().Messages().empty());
}

ContactFieldMap Person(const std::string& first, const std::string& number) {
    ContactFieldMap map;
    map["FirstName"] = {0, first};
    map["LastName"] = {0, "Lee"};
    map["Home:"] = {1, number};
    return map;
}

// Fills the Outlook source on the loader's thread.
class PeopleLoader : public ContactSourceLoader {
public:
    void Load(ContactLoad& load) override {
        load.AddContact(Person("Olga", "777"));
        load.AddContact(Person("Otto", "778"));
    }
};

// The contacts pane showing the speed dial of Ann (555) and Bob (666).
class SpeedDialPane : public testing::Test {
protected:
    void SetUp() override {
        store.AddContact(Person("Ann", "555"), CContactStore::kSpeedDialSource);
        store.AddContact(Person("Bob", "666"), CContactStore::kSpeedDialSource);
        pane.SetKind(kSpeedDialKind);
        ASSERT_TRUE(pane.Create(nullptr, mainWindow.Handle()));
        pane.resize(320, 300);
        pane.show();
    }

    MainWindowRecorder mainWindow;
    CContactStore store{nullptr, "/nonexistent"};
    CHalyxContactsWnd pane{&store};
};

TEST_F(SpeedDialPane, NumbersActivationAndLoadedLists) {
    CHalyxContactsTreeCtrl* tree = pane.List()->Tree();
    ASSERT_EQ(2u, tree->Rows().size());

    // Open Ann, then double-click her number.
    const Rect name = tree->Rows()[0]->displayNameRect;
    QTest::mouseClick(tree, Qt::LeftButton, {}, QPoint(name.left + 10, name.top + 3));
    ASSERT_EQ(1, tree->Rows()[0]->expanded);
    const Rect number = tree->Rows()[0]->phoneEntries[0].rect;
    mainWindow.requests.clear();  // the click activated the pane, which fetched the speed dial
    QTest::mouseDClick(tree, Qt::LeftButton, {}, QPoint(number.left + 2, number.top + 3));
    ASSERT_EQ(2u, mainWindow.requests.size());
    EXPECT_EQ("555", mainWindow.requests[0].number);
    EXPECT_EQ(1036, mainWindow.requests[0].lParam);
    EXPECT_EQ(1040, mainWindow.requests[1].lParam);

    // Activating the speed dial with nothing searched fetches it again, each time.
    mainWindow.requests.clear();
    pane.SetActive(1, 1);
    pane.SetActive(1, 1);
    EXPECT_EQ(2u, mainWindow.requests.size());
    EXPECT_EQ(WM_MF_LOAD_SPEED_DIAL, mainWindow.requests[0].code);
    mainWindow.requests.clear();
    pane.SearchBox()->Inner()->SetText("bo");
    pane.SetActive(1, 1);
    EXPECT_TRUE(mainWindow.requests.empty());
    ASSERT_EQ(1u, tree->Rows().size());
    EXPECT_EQ("Bob", tree->Rows()[0]->firstName);

    // Outlook contacts: the loader's list is taken in when its notice arrives, then shown.
    pane.SearchBox()->Inner()->SetText(QString());
    pane.SetKind(kContactsKind);
    pane.SetActive(1, 1);
    EXPECT_TRUE(tree->Rows().empty());
    MessageLoop& loop = mainWindow.Loop();
    const TargetHandle notices = pane.NoticeTarget();
    loop.SetThreadMessageHandler([&](Message& message) { notices.Post(std::move(message)); });
    store.SetNotificationTarget(loop.Handle(), 1);
    ASSERT_TRUE(
        store.StartLoad(CContactStore::kOutlookSource, std::make_unique<PeopleLoader>(), false));
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return tree->Rows().size() == 2; }));
    EXPECT_EQ("Olga", tree->Rows()[0]->firstName);

    // A disconnect empties the speed dial; the Outlook contacts stay.
    pane.OnDisconnected(3);
    EXPECT_TRUE(store.GetSource(CContactStore::kSpeedDialSource).empty());
    EXPECT_EQ(2u, tree->Rows().size());
}

TEST(ContactsPane, ADirectorySearchWithoutAServerSaysWhy) {
    MainWindowRecorder mainWindow;
    CContactStore store(nullptr, "/nonexistent");  // no profile: no directory server either
    CHalyxContactsWnd pane(&store);
    pane.SetKind(kLdapKind);
    ASSERT_TRUE(pane.Create(nullptr, mainWindow.Handle()));
    pane.resize(320, 300);
    pane.show();
    QLabel* notice = pane.SearchNotice();
    ASSERT_NE(notice, nullptr);
    pane.SearchBox()->Inner()->SetText("ann");
    pane.OnSearch();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text().toStdString(),
              "The directory cannot be searched: no LDAP server is set. Enter one on the LDAP "
              "page of Settings.");
    // Over the list, inside the pane.
    EXPECT_TRUE(pane.List()->geometry().contains(
        QRect(notice->mapTo(&pane, QPoint(0, 0)), notice->size())));

    // The speed dial needs no directory: the notice goes, and the (empty) speed dial's search
    // for "ann" says that it found nobody instead.
    pane.SetKind(kSpeedDialKind);
    pane.OnSearch();
    EXPECT_EQ(notice->text().toStdString(), "No contact matches \"ann\".");
    pane.SearchBox()->Inner()->SetText(QString());
    pane.OnSearch();
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(SpeedDialPane, ASearchThatFindsNobodySaysSoInTheConsolesLanguage) {
    QLabel* notice = pane.SearchNotice();
    ASSERT_NE(notice, nullptr);
    CHalyxContactsTreeCtrl* tree = pane.List()->Tree();
    // As the program presents its windows to a reader.
    InstallShellAccessibility();
    QAccessibleInterface* treeFace = QAccessible::queryAccessibleInterface(tree);
    ASSERT_NE(treeFace, nullptr);
    struct Row {
        uint16_t language;
        const char* search;
        size_t found;
        const char* said;  // null: nothing
        bool spoken;       // a reader hears it now: it is news
    };
    const Row rows[] = {
        {strings::kEnglish, "zed", 0, "No contact matches \"zed\".", true},
        {strings::kEnglish, "bo", 1, nullptr, false},
        {strings::kFrench, " 777 ", 0, "Aucun contact ne correspond à « 777 ».", true},
        {strings::kSpanish, "zed", 0, "Ningún contacto coincide con «zed».", true},
        {strings::kSpanish, "zed", 0, "Ningún contacto coincide con «zed».", false},
        {strings::kEnglish, "", 2, nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.search);
        strings::SetUiLanguage(row.language);
        const SpokenNotices heard;
        pane.SearchBox()->Inner()->SetText(QString::fromUtf8(row.search));
        pane.OnSearch();
        EXPECT_EQ(tree->Rows().size(), row.found);
        EXPECT_EQ(notice->isVisible(), row.said != nullptr);
        if (row.said != nullptr) {
            EXPECT_EQ(notice->text().toStdString(), row.said);
            EXPECT_TRUE(pane.List()->geometry().contains(
                QRect(notice->mapTo(&pane, QPoint(0, 0)), notice->size())));
        }
        // The notice is drawn where a reader does not look: it is spoken as it comes, and the
        // tree it leaves empty is described by it.
        EXPECT_EQ(treeFace->text(QAccessible::Description).toStdString(),
                  row.said != nullptr ? row.said : "");
        std::vector<std::string> said;
        for (const QString& text : heard.said) {
            said.push_back(text.toStdString());
        }
        EXPECT_EQ(said,
                  row.spoken ? std::vector<std::string>{row.said} : std::vector<std::string>{});
    }
    strings::SetUiLanguage(strings::kEnglish);
}

TEST(ContactsPane, SearchBoxSearchesOnEnterAndHandsTheWheelToTheList) {
    MainWindowRecorder mainWindow;
    CContactStore store(nullptr, "/nonexistent");
    for (int i = 0; i < 30; ++i) {
        store.AddContact(Person("Ann" + std::to_string(i), std::to_string(500 + i)),
                         CContactStore::kSpeedDialSource);
    }
    CHalyxContactsWnd pane(&store);
    pane.SetKind(kSpeedDialKind);
    ASSERT_TRUE(pane.Create(nullptr, mainWindow.Handle()));
    pane.resize(320, 300);
    pane.show();
    QApplication::setActiveWindow(&pane);
    CSearchTextBox* box = pane.SearchBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(CHalyxContactsWnd::kIdSearchBox, box->property("controlId").toInt());
    EXPECT_EQ(CHalyxContactsWnd::kIdSearchEdit, box->Inner()->property("controlId").toInt());
    // Beside the button, bottoms aligned, 3 pixels apart.
    const QRect button = pane.SearchButton()->geometry();
    EXPECT_EQ(button.bottom(), box->geometry().bottom());
    EXPECT_EQ(button.left() - 3, box->geometry().right() + 1);
    CHalyxContactsTreeCtrl* tree = pane.List()->Tree();
    ASSERT_TRUE(pane.List()->ScrollBar()->isVisible());
    // The window's activation may have put the caret in the box; the operator works in the list.
    tree->setFocus();
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return !box->HasFocus(); }));

    // Without the caret in the box, the wheel over it scrolls the list.
    const auto wheelOver = [](QWidget* window) {
        const QPointF at(window->width() / 2, window->height() / 2);
        QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window, &wheel);
    };
    wheelOver(box->Inner()->viewport());
    const int scrolled = pane.List()->ScrollBar()->GetPos();
    EXPECT_GT(scrolled, 0);

    // The pointer over the box gives it the hover look; elsewhere in the pane it goes, unless
    // the box has the caret.
    QTest::mouseMove(box->Inner()->viewport(), QPoint(5, 5));
    EXPECT_TRUE(box->IsHovered());
    QTest::mouseMove(tree, QPoint(20, 20));
    EXPECT_FALSE(box->IsHovered());
    QTest::mouseMove(box->Inner()->viewport(), QPoint(6, 5));
    box->Inner()->setFocus();
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return box->HasFocus(); }));
    QTest::mouseMove(tree, QPoint(21, 20));
    EXPECT_TRUE(box->IsHovered());

    // With the caret in the box the wheel stays there, and Enter searches.
    wheelOver(box->Inner()->viewport());
    EXPECT_EQ(scrolled, pane.List()->ScrollBar()->GetPos());
    QTest::keyClicks(box->Inner(), "Ann12");
    EXPECT_EQ(30u, store.GetSource(CContactStore::kSpeedDialSource).size());
    EXPECT_LT(1u, tree->Rows().size());
    QTest::keyClick(box->Inner(), Qt::Key_Return);
    ASSERT_EQ(1u, tree->Rows().size());
    EXPECT_EQ("Ann12", tree->Rows()[0]->firstName);
    EXPECT_EQ("Ann12", box->Text().toStdString());  // Enter adds no line
}

// Keeps what the tree asked it to show.
class RecordingPicturePopup : public CHalyxContactsTreeCtrl::PicturePopup {
public:
    bool ShowRecord(QWidget* owner, const TargetHandle&, const QImage& picture,
                    const QPoint& at) override {
        this->owner = owner;
        shown = picture;
        anchor = at;
        window = std::make_unique<QWidget>();
        return true;
    }
    void ClosePopup() override {
        if (window) {
            window.reset();
            ++closed;
        }
    }
    QWidget* PopupWindow() override { return window.get(); }

    QWidget* owner = nullptr;
    QImage shown;
    QPoint anchor;
    std::unique_ptr<QWidget> window;
    int closed = 0;
};

TEST(ContactsPane, ARestingPointerShowsTheContactsPictureButNotDuringADrag) {
    MainWindowRecorder mainWindow;
    CContactStore store(nullptr, "/nonexistent");
    store.AddContact(Person("Ann", "555"), CContactStore::kOutlookSource);
    store.AddContact(Person("Bob", "666"), CContactStore::kOutlookSource);
    for (const auto& contact : store.GetSource(CContactStore::kOutlookSource)) {
        contact->picture = Picture::Canvas(60, 50, 0x3366CC);
        contact->thumbnail = Picture::Canvas(32, 26, 0x3366CC);
        contact->pictureLoaded = 1;
    }
    CHalyxContactsWnd pane(&store);
    pane.SetKind(kContactsKind);
    ASSERT_TRUE(pane.Create(nullptr, mainWindow.Handle()));
    pane.resize(320, 300);
    pane.show();
    CHalyxContactsTreeCtrl* tree = pane.List()->Tree();
    auto owned = std::make_unique<RecordingPicturePopup>();
    RecordingPicturePopup* popup = owned.get();
    tree->SetPicturePopup(std::move(owned));
    ASSERT_EQ(2u, tree->Rows().size());
    const auto onPicture = [&](size_t row) {
        const Rect& picture = tree->Rows()[row]->pictureRect;
        return QPoint(picture.left + 3, picture.top + 3);
    };

    QTest::mouseMove(tree, onPicture(0));
    ASSERT_TRUE(tree->Timers().IsRunning(CHalyxContactsTreeCtrl::kTimerHover));
    tree->OnTimer(CHalyxContactsTreeCtrl::kTimerHover);
    ASSERT_NE(nullptr, popup->window);
    EXPECT_EQ(tree, popup->owner);
    EXPECT_EQ(QSize(60, 50), popup->shown.size());  // the whole picture, not the thumbnail
    const Rect& first = tree->Rows()[0]->pictureRect;
    EXPECT_EQ(tree->mapToGlobal(QPoint(first.right, first.bottom)), popup->anchor);

    // Onto the next picture: the open one closes, the next rest opens it for the other contact.
    QTest::mouseMove(tree, onPicture(1));
    EXPECT_EQ(nullptr, popup->window);
    QTest::mouseMove(tree, onPicture(1) + QPoint(1, 0));
    tree->OnTimer(CHalyxContactsTreeCtrl::kTimerHover);
    ASSERT_NE(nullptr, popup->window);
    // A press closes it.
    QTest::mousePress(tree, Qt::LeftButton, {}, onPicture(1));
    EXPECT_EQ(nullptr, popup->window);
    EXPECT_FALSE(tree->Hover().Row());

    // While the tree's number or picture is being dragged, no picture opens.
    tree->TakeDragText();
    QTest::mouseMove(tree, onPicture(0));
    EXPECT_FALSE(tree->Timers().IsRunning(CHalyxContactsTreeCtrl::kTimerHover));
    tree->OnDragDropMessage({UM_DD_DRAGABORT, 0, nullptr, nullptr});
    QTest::mouseMove(tree, onPicture(0) + QPoint(1, 0));
    EXPECT_TRUE(tree->Timers().IsRunning(CHalyxContactsTreeCtrl::kTimerHover));
    QTest::mouseRelease(tree, Qt::LeftButton, {}, onPicture(0));
}

}  // namespace
