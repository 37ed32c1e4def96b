/*
 * Runs the whole console against a scripted test exchange for the app tests. StartExchange must
 * come before StartConsole, because WriteConsoleProfile asserts the exchange is running and
 * records its port in a signed-in profile. SignIn then drives the connect step and answers the
 * extension-list subscription. Most helpers wait through ProcessUntil, which gives up after kWait.
 * They find what the console sent among the exchange's recorded documents and answer with a
 * notification on the link that document came on. TearDown prints the log tail on failure, exits
 * and drops the app, then stops the exchange.
 */
#include "ProgramFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SignedInProfile.h"
#include "app/Program.h"
#include "calls/CCallManager.h"
#include "calls/CallTable.h"
#include "calls/VoiceMailFile.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxWatchView.h"
#include "controls/CHalyxButton.h"
#include "controls/CLabel.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerControls.h"
#include "frame/CMainFrame.h"
#include "lists/CVoiceMailList.h"
#include "panes/CHalyxContactsWnd.h"
#include "panes/CHalyxHistory.h"
#include "panes/CHalyxMessengerWnd.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "profile/WinProfile.h"
#include "setup/SettingsCommands.h"
#include "start/CHalyxApp.h"
#include "support/LogTail.h"
#include "support/WaveBytes.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ThrowawayApp.h"
#include "watch/HudLine.h"

using nlohmann::json;

namespace {

json Extension(const std::string& number, const std::string& display, int type = 1) {
    return {{"Ext", number},
            {"Display", display},
            {"SipAddress", number + "@127.0.0.1"},
            {"Type", type},
            {"Line", 0}};
}

// A callstatechanged notification whose params are [leg, state, 0]; leg is a text such as "$id" or
// "$p1" taken from the rules below.
json LegReport(const std::string& leg, int state) {
    return {{"method", kCallService + "callstatechanged"},
            {"params", json::array({leg, state, 0})}};
}

}  // namespace

// Gathers the non-empty names of every static-text element under box, depth first in child order,
// one per line. A null box or a null child is skipped, so a null box yields an empty string.
QString QuestionLabels(QAccessibleInterface* box) {
    QStringList texts;
    // Held in a std::function so that the lambda can call itself by name.
    const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* face) {
        for (int i = 0; face != nullptr && i < face->childCount(); ++i) {
            QAccessibleInterface* child = face->child(i);
            if (child == nullptr) {
                continue;
            }
            const QString text = child->text(QAccessible::Name);
            if (child->role() == QAccessible::StaticText && !text.isEmpty()) {
                texts.append(text);
            }
            walk(child);
        }
    };
    walk(box);
    return texts.join(QLatin1Char('\n'));
}

// A scenario whose rules answer each verb and then send leg reports: createcall reports states 0,
// 1 and 2 for $id; joincalls reports 4 for $p1 and $p2; unjoincalls reports 5 for $p2 and then
// $p1; closecall reports 3. It repeats the subscribe rule because update in StartExchange replaces
// the whole rules array.
json LegsAsTheExchangeRunsThem() {
    auto rule = [](const char* verb, json then) {
        return json{{"method", verb}, {"action", "answer"}, {"then", std::move(then)}};
    };
    return {
        {"rules",
         json::array(
             {{{"method", "subscribe"}, {"action", "answer"}, {"values", json::array({true, 0})}},
              rule("createcall",
                   json::array({LegReport("$id", 0), LegReport("$id", 1), LegReport("$id", 2)})),
              rule("joincalls", json::array({LegReport("$p1", 4), LegReport("$p2", 4)})),
              rule("unjoincalls", json::array({LegReport("$p2", 5), LegReport("$p1", 5)})),
              rule("closecall", json::array({LegReport("$id", 3)}))})}};
}

// The log tail is read from the app's data folder, so it is printed only while the app still
// exists. The app exits before it is destroyed, and the exchange stops last. A test that never
// started the console skips both steps.
void WholeProgram::TearDown() {
    if (app && HasFailure()) {
        PrintLogTail(DataFolder() + "Logs/halyx.log");
    }
    if (app) {
        app->ExitInstance();
        app.reset();
    }
    exchange.Stop();
}

void WholeProgram::StartExchange(const json& extra) {
    TestExchangeOptions options;
    options.scenario = {{"users", {{"200", "secret"}}},
                        {"rules", json::array({{{"method", "subscribe"},
                                                {"action", "answer"},
                                                {"values", json::array({true, 0})}}})}};
    // update replaces top-level keys: an extra "rules" array takes the place of the base rules,
    // and is not appended to them.
    options.scenario.update(extra);
    options.tlsCert = exchangeCert;
    options.tlsKey = exchangeKey;
    options.tlsFront = exchangeTlsFront;
    ASSERT_TRUE(exchange.Start(options)) << exchange.LastError();
}

// The setup is built first so that the profile is written into its appDataFolder before the
// console is launched with it.
void WholeProgram::StartConsole(const std::vector<std::string>& extensions) {
    CHalyxApp::Setup setup = ConsoleSetup();
    WriteConsoleProfile(setup, extensions);
    LaunchConsole(std::move(setup));
}

void WholeProgram::WriteConsoleProfile(const CHalyxApp::Setup& setup,
                                       const std::vector<std::string>& extensions) {
    ASSERT_TRUE(exchange.IsRunning()) << "start the exchange first";
    // Kept so that FinishSignIn lists these extensions and waits for their cards.
    watched = extensions;
    SignedInProfile profile;
    profile.dataFolder = setup.appDataFolder;
    profile.port = exchange.Port();
    profile.user = std::to_string(kOperator);
    profile.password = "secret";
    profile.watched = watched;
    profile.updateServer = "http://127.0.0.1:" + std::to_string(updateServer.Port());
    std::string error;
    ASSERT_TRUE(WriteSignedInProfile(profile, error)) << error;
}

// Builds a throwaway app setup in the fixture's folder with a frame. The locale is overridden only
// when localeName is set. The pointer source, sound output and clock fields are handed over as
// they are, and WireProgram runs last on the filled setup.
CHalyxApp::Setup WholeProgram::ConsoleSetup() const {
    CHalyxApp::Setup setup = ThrowawayAppSetup(dir.path().toStdString());
    setup.createFrame = true;
    setup.mediaFolder = HALYX_MEDIA_DIR;
    if (!localeName.empty()) {
        setup.localeName = localeName;
    }
    setup.pointer = pointerSource;
    setup.soundOutput = soundOutput;
    setup.clock = clock;
    WireProgram(setup);
    return setup;
}

void WholeProgram::LaunchConsole(CHalyxApp::Setup setup) {
    app = std::make_unique<CHalyxApp>(std::move(setup));
    ASSERT_TRUE(app->InitInstance());
    ASSERT_NE(app->MainFrame(), nullptr);
}

// Builds the setup again in the same folder and does not write the profile again, so the console
// starts over from what the last run left there.
void WholeProgram::RestartConsole() {
    ASSERT_TRUE(app) << "start the console first";
    app->ExitInstance();
    app.reset();
    LaunchConsole(ConsoleSetup());
}

// Remembers the exchange's next record index before connecting, so only documents sent from then
// on are searched. The connect timer is stopped and its handler called directly, so sign-in starts
// at once.
void WholeProgram::SignIn(const std::map<std::string, int>& types) {
    const int since = exchange.NextIndex();
    CMainFrame& frame = Frame();
    frame.StopFrameTimer(CMainFrame::kTimerConnect);
    frame.OnTimer(CMainFrame::kTimerConnect);
    FinishSignIn(since, types);
}

// Waits for registration state 1 and for the first subscribe after since, whose second param must
// be 6. It answers on that subscription's link with the operator followed by each watched
// extension, using the type from types or else 1. For example watched {"201"} with types {{"201",
// 2}} lists the operator and then Ext 201 with type 2. Finally it waits until each watched
// extension has a card.
void WholeProgram::FinishSignIn(int since, const std::map<std::string, int>& types) {
    CCallManager& manager = *Frame().CallManager();
    ASSERT_TRUE(ProcessUntil([&] { return manager.RegistrationState() == 1; }))
        << "the console never signed in";
    auto extList = WaitDocument({{"method", "subscribe"}}, since);
    ASSERT_TRUE(extList.has_value()) << "the extension list was never asked for";
    ASSERT_EQ(extList->params.at(1), 6) << "the extension list is asked for first";
    json list = json::array({Extension(std::to_string(kOperator), "Operator")});
    for (const std::string& number : watched) {
        const auto type = types.find(number);
        list.push_back(Extension(number, "Ext " + number, type != types.end() ? type->second : 1));
    }
    SendOptions onItsLink;
    onItsLink.link = extList->link;
    ASSERT_TRUE(exchange.Notify("Services.CallProcessingService.extlistarrived",
                                json::array({extList->id, list}), onItsLink));
    // With no watched extensions this holds at once.
    ASSERT_TRUE(ProcessUntil([&] {
        for (const std::string& number : watched) {
            WatchedPhone* phone = Phone(number);
            if (phone == nullptr || !WatchView().HasCard(*phone)) {
                return false;
            }
        }
        return true;
    })) << "the watched extensions got no cards";
}

// Asks the frame to exit and waits until it reports that it has saved.
void WholeProgram::ExitConsole() {
    CMainFrame& frame = Frame();
    frame.OnExit();
    ASSERT_TRUE(ProcessUntil([&] { return frame.IsSaved(); })) << "the console never saved";
}

// Turns the event loop until condition holds; returns false once kWait has passed.
bool WholeProgram::ProcessUntil(const std::function<bool()>& condition) {
    return QtTestApp::ProcessUntil(condition, kWait);
}

// Polls the exchange's recorded documents that match from index since onward and keeps the first;
// the result is empty on timeout.
std::optional<RecordedDocument> WholeProgram::WaitDocument(const json& match, int since) {
    std::optional<RecordedDocument> found;
    ProcessUntil([&] {
        std::vector<RecordedDocument> documents = exchange.Documents(match, since);
        if (!documents.empty()) {
            found = std::move(documents.front());
        }
        return found.has_value();
    });
    return found;
}

// Answers the operator's type-9 subscription with a presence list of the given status and DND 0.
void WholeProgram::OwnPresence(const std::string& status) {
    auto presence = WaitSubscription(9, std::to_string(kOperator));
    ASSERT_TRUE(presence.has_value());
    ASSERT_TRUE(exchange.Notify(kCallService + "prslistarrived",
                                json::array({{{"Status", status}, {"DND", 0}}, presence->id}),
                                OnLinkOf(presence)));
}

void WholeProgram::StartSignedIn(const json& scenario, const std::vector<std::string>& watched,
                                 const std::map<std::string, int>& types) {
    StartExchange(scenario);
    StartConsole(watched);
    SignIn(types);
}

// Reports the console online once the do-not-disturb button becomes enabled.
bool WholeProgram::GoOnline() {
    OwnPresence("Online");
    return ProcessUntil([&] { return !DialerButton(DialerId::kDnd).IsDisabled(); });
}

bool WholeProgram::ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return ProcessUntil([&] { return QApplication::activeWindow() == &window; });
}

// Sends an arriving message on the link of the type-2 subscription, the same one ReportCallRecord
// answers; returns false if that subscription is not found or the notification fails.
bool WholeProgram::MessageArrives(const std::string& contact, const std::string& body,
                                  const std::string& id) {
    const std::optional<RecordedDocument> records = WaitSubscription(2);
    return records.has_value() && exchange.Notify(kCallService + "imarrived",
                                                  ArrivedIm(contact, body, id), OnLinkOf(records));
}

// Reports state 3 for the call placed to destination, the state the closecall rule also reports.
bool WholeProgram::HangsUp(const std::string& destination) {
    const std::optional<RecordedDocument> placed = Placement(destination);
    return placed.has_value() && exchange.Notify(kCallService + "callstatechanged",
                                                 json::array({placed->id, 3, 0}), OnLinkOf(placed));
}

// The timer is queued before the key is pressed, so it runs on a later turn of the event loop,
// once the key has had its effect. It then works the active popup menu, if there is one. looked is
// set even when no menu is open, so false means only a timeout.
bool WholeProgram::WorkMenu(int key, Qt::KeyboardModifiers modifiers,
                            const std::function<void(QMenu&)>& work) {
    bool looked = false;
    QTimer::singleShot(0, &Frame(), [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            work(*menu);
        }
        looked = true;
    });
    Press(key, modifiers);
    return ProcessUntil([&] { return looked; });
}

// Without a subscription the options keep their default link.
SendOptions WholeProgram::OnLinkOf(const std::optional<RecordedDocument>& subscription) {
    SendOptions options;
    if (subscription.has_value()) {
        options.link = subscription->link;
    }
    return options;
}

void WholeProgram::OwnDialog(int state) {
    const std::string own = std::to_string(kOperator);
    ReportDialogs(own, json::array({DialogOf(own, "7019", state)}));
}

// The remote party is fixed. The GUID defaults to "guid-" + callId, so "7019" gives "guid-7019",
// and callState replaces the CallState of 1 that CallWith sets.
json WholeProgram::DialogOf(const std::string& extension, const std::string& callId, int state,
                            const std::string& guid, int callState) {
    json dialog = CallWith(extension, callId, state, "\"Tia\" <sip:219@127.0.0.1>");
    dialog["CallGUID"] = guid.empty() ? "guid-" + callId : guid;
    dialog["CallState"] = callState;
    return dialog;
}

json WholeProgram::CallWith(const std::string& extension, const std::string& callId, int state,
                            const std::string& remote, int seconds) {
    return {{"CallID", callId},  {"CallType", 0},
            {"DlgState", state}, {"Dir", 0},
            {"CallState", 1},    {"Dur", seconds},
            {"Remote", remote},  {"Local", "sip:" + extension + "@127.0.0.1"}};
}

// Answers the dialog subscription (type 3) of that extension with the given dialogs.
void WholeProgram::ReportDialogs(const std::string& extension, const json& dialogs) {
    auto subscription = WaitSubscription(3, extension);
    ASSERT_TRUE(subscription.has_value()) << "no dialog subscription for " << extension;
    ASSERT_TRUE(exchange.Notify(kCallService + "dlgarrived",
                                json::array({subscription->id, dialogs}), OnLinkOf(subscription)));
}

// Each pass scans every recorded subscribe and keeps the last one whose params[1] equals type.
// When extension is given, params[2] must also carry that extension; an empty extension matches
// any.
std::optional<RecordedDocument> WholeProgram::WaitSubscription(int type,
                                                               const std::string& extension) {
    std::optional<RecordedDocument> found;
    ProcessUntil([&] {
        for (RecordedDocument& doc : exchange.Documents({{"method", "subscribe"}})) {
            if (doc.params.size() > 1 && doc.params[1] == type &&
                (extension.empty() ||
                 (doc.params.size() > 2 && doc.params[2].value("extension", "") == extension))) {
                // The latest: a subscription made again replaces the one before.
                found = std::move(doc);
            }
        }
        return found.has_value();
    });
    return found;
}

CMainFrame& WholeProgram::Frame() const {
    return *app->MainFrame();
}

// A dynamic_cast to a reference throws std::bad_cast if the frame's setup is not a
// SettingsCommands.
SetupDialogs& WholeProgram::SetupDialogsOf() const {
    return dynamic_cast<SettingsCommands&>(*Frame().Setup()).Dialogs();
}

CHalyxDialer& WholeProgram::Dialer() const {
    return dynamic_cast<CHalyxDialer&>(*Frame().DialerPane());
}

// Finds the button by object name, so an id of 1042 looks up "dialerButton1042"; a missing button
// is reported as a test failure.
CHalyxButton& WholeProgram::DialerButton(int id) const {
    auto* button = Dialer().findChild<CHalyxButton*>(QString("dialerButton%1").arg(id));
    EXPECT_NE(button, nullptr) << "no phone button " << id;
    return *button;
}

// Walks the createcall documents in order. Each time one goes to another destination, since moves
// past that document's index, so the next wait finds a later one. The first timeout records a
// failure and yields nothing.
std::optional<RecordedDocument> WholeProgram::Placement(const std::string& destination, int since) {
    for (;;) {
        auto doc = WaitDocument({{"method", "createcall"}}, since);
        if (!doc) {
            ADD_FAILURE() << "no call placed to " << destination;
            return std::nullopt;
        }
        if (doc->params.size() > 2 && doc->params[2] == destination) {
            return doc;
        }
        since = doc->index + 1;
    }
}

// Gives "0" when no call to destination was placed.
std::string WholeProgram::PlacedCall(const std::string& destination) {
    const std::optional<RecordedDocument> placed = Placement(destination);
    return placed ? placed->id : "0";
}

CAddressTextBox& WholeProgram::Box() const {
    return *Dialer().findChild<CAddressTextBox*>("dialerAddress");
}

std::string WholeProgram::Status() const {
    return Dialer().findChild<CLabel*>("dialerStatus")->Text().toStdString();
}

void WholeProgram::Press(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "nothing holds the keyboard";
    QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
}

// The focus is looked up again for each digit, because a key may move it to another widget.
void WholeProgram::TypeDigits(const std::string& digits) {
    for (char digit : digits) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nothing holds the keyboard";
        QTest::keyClick(focus, digit);
    }
}

size_t WholeProgram::CallCount() const {
    return Frame().CallManager()->Calls().CountCallRecords();
}

CHalyxHistory& WholeProgram::History() const {
    return dynamic_cast<CHalyxHistory&>(*Frame().HistoryPane());
}

CHalyxMessengerWnd& WholeProgram::Messenger() const {
    return dynamic_cast<CHalyxMessengerWnd&>(*Frame().MessengerPane());
}

CHalyxVoiceMailWnd& WholeProgram::VoiceMail() const {
    return dynamic_cast<CHalyxVoiceMailWnd&>(*Frame().VoiceMailPane());
}

// Closes the exchange link that carries the operator's type-9 subscription.
bool WholeProgram::CloseConsoleLink() {
    const std::optional<RecordedDocument> own = WaitSubscription(9, std::to_string(kOperator));
    return own.has_value() && exchange.CloseLink(own->link);
}

// Lists one message, id 7, at kVoiceMessageStart, and returns the list that shows it.
CVoiceMailList& WholeProgram::ListOneVoiceMessage() const {
    VoiceMailInfo info;
    info.msgId = 7;
    info.type = 1;
    info.startTime = kVoiceMessageStart;
    info.duration = 3;
    info.owner = "\"Ann\" 201@127.0.0.1";
    VoiceMail().OnVMListArrived({info});
    return *VoiceMail().List();
}

// Each message starts at kVoiceMessageStart + (id - 7): id 7 matches ListOneVoiceMessage's start
// and id 9 starts two later. Distinct ids therefore get distinct start times.
void WholeProgram::SendVoiceMessages(const RecordedDocument& mailbox, const std::vector<int>& ids) {
    json messages = json::array();
    for (int id : ids) {
        messages.push_back({{"MsgID", id},
                            {"Type", 1},
                            {"State", 0},
                            {"StartTime", kVoiceMessageStart + (id - 7)},
                            {"Duration", 3},
                            {"Size", 1000},
                            {"Owner", "\"Ann\" 201@127.0.0.1"}});
    }
    SendOptions onItsLink;
    onItsLink.link = mailbox.link;
    ASSERT_TRUE(exchange.Notify("Services.CallProcessingService.vmlistarrived",
                                json::array({mailbox.id, messages}), onItsLink))
        << exchange.LastError();
}

// After the usual sign-in it waits for the mailbox subscription (type 10); Mailbox relies on it
// having been found.
void SignedInWithMailbox::SetUp() {
    StartSignedIn();
    mail = WaitSubscription(10);
    ASSERT_TRUE(mail.has_value()) << "the mailbox was never subscribed to";
}

bool SignedInWithMailbox::Mailbox(const std::string& verb, const json& list) {
    return exchange.Notify(kCallService + verb, json::array({mail->id, list}), OnLinkOf(mail));
}

// Sends one call record on the type-2 subscription's link with a fixed start time. The GUID is
// built from number, so record 5 gets "guid-5".
void WholeProgram::ReportCallRecord(const std::string& party, int number, int duration) {
    const std::optional<RecordedDocument> records = WaitSubscription(2);
    ASSERT_TRUE(records.has_value()) << "the call records were never subscribed to";
    ASSERT_TRUE(exchange.Notify("Services.CallProcessingService.cdrarrived",
                                json::array({records->id,
                                             number,
                                             {{"FromType", 0},
                                              {"From", party},
                                              {"ToType", 0},
                                              {"To", "\"Operator\" 200"},
                                              {"Start Time", "1797186400"},
                                              {"Duration", duration},
                                              {"CallGUID", "guid-" + std::to_string(number)},
                                              {"Details", ""},
                                              {"CIRCaller", false}}}),
                                OnLinkOf(records)));
}

// Inclusive range as texts: (201, 203) gives "201", "202", "203"; first greater than last gives an
// empty list.
std::vector<std::string> WholeProgram::Extensions(int first, int last) {
    std::vector<std::string> numbers;
    for (int number = first; number <= last; ++number) {
        numbers.push_back(std::to_string(number));
    }
    return numbers;
}

// Writes a 40-unit WaveBytes file where the profile's voice-mail folder keeps the message, first
// creating any missing folders on the path.
void WholeProgram::StoreVoiceMessageFile(int32_t id, int64_t start) const {
    std::string path;
    ASSERT_TRUE(
        BuildVoiceMailFilePath(app->GetProfile()->GetVoiceMailFolder(), id, start, 1, path));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << WaveBytes(40);
}

// Clicks 20 pixels in from the row's right edge, halfway down the row; the message id must be
// listed.
void WholeProgram::ClickPlay(CVoiceMailList& list, int64_t id) {
    const Rect row = list.MailRows().Find(id)->rect;
    QTest::mouseClick(&list, Qt::LeftButton, {},
                      QPoint(row.right - 20, (row.top + row.bottom) / 2));
}

CHalyxContactsWnd& WholeProgram::Contacts() const {
    return dynamic_cast<CHalyxContactsWnd&>(*Frame().ContactsPane());
}

CHalyxWatchView& WholeProgram::WatchView() const {
    return dynamic_cast<CHalyxWatchView&>(Frame().Watch());
}

WatchedPhone* WholeProgram::Phone(const std::string& extension) const {
    CCallManager* manager = Frame().CallManager();
    HudLine* line = manager != nullptr ? manager->FindLine(0) : nullptr;
    return line != nullptr ? manager->FindLinePhone(*line, extension) : nullptr;
}

CHalyxCard* WholeProgram::CardOf(const std::string& extension) const {
    WatchedPhone* phone = Phone(extension);
    return phone != nullptr ? WatchView().List().FindCard(*phone) : nullptr;
}

// The first visible top-level tool-tip window, if it is a QLabel; otherwise null.
QLabel* WholeProgram::ShownTipWindow() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowType() == Qt::ToolTip && top->isVisible()) {
            return qobject_cast<QLabel*>(top);
        }
    }
    return nullptr;
}

std::string WholeProgram::DataFolder() const {
    return app->GetAppDataFolder();
}

std::string WholeProgram::Log() const {
    return WrittenLog(DataFolder() + "Logs/halyx.log");
}
