#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "start/CHalyxApp.h"
#include "support/RefusingPort.h"
#include "support/TestExchange.h"

class CHalyxContactsWnd;
class CHalyxButton;
class CHalyxCard;
class CHalyxDialer;
class CHalyxHistory;
class CHalyxMessengerWnd;
class CHalyxVoiceMailWnd;
class CHalyxWatchView;
class CMainFrame;
class QLabel;
class SetupDialogs;
class CVoiceMailList;
class Clock;
class PointerSource;
class SoundOutput;
class WatchedPhone;

class QAccessibleInterface;
class QString;

// What a reader speaks of a question box as it opens, after its title: the texts of its labels
// (the question, then what it adds), one a line.
QString QuestionLabels(QAccessibleInterface* box);

// A language the console can start in, and the locale that chooses it. The test list names
// each by both (PrintTo is found by argument lookup).
struct Language {
    const char* name;
    const char* locale;
    uint16_t id;
};
inline void PrintTo(const Language& language, std::ostream* out) {
    *out << language.name << " (" << language.locale << ")";
}

// The parameters of an "imarrived" the exchange sends the operator (200) from 201, with the
// sender's contact text as given.
inline nlohmann::json ArrivedIm(const std::string& contact, const std::string& body,
                                const std::string& id) {
    return nlohmann::json::array({{{"From", "201"},
                                   {"Contact", contact},
                                   {"To", "tel:200"},
                                   {"MsgType", "text"},
                                   {"MsgSubType", "plain"},
                                   {"MsgBody", body}},
                                  id});
}

// The exchange plays its part in every leg the console asks for, as the exchange does: a placed
// leg is tried, rings and answers; joined legs report joined, parted ones unjoined (the second
// named first), a closed leg closed.
nlohmann::json LegsAsTheExchangeRunsThem();

// The console as halyx starts it: the program's wiring (panes, card dialogs, settings windows,
// update dialogs) over a throwaway profile that is signed in to the test exchange on loopback,
// offscreen. A test starts the exchange (optionally with more of a scenario), starts the console,
// signs in, and then drives the real windows.
class CAddressTextBox;

class WholeProgram : public ::testing::Test {
protected:
    static constexpr int kOperator = 200;
    static constexpr std::chrono::seconds kWait{30};

    void TearDown() override;

    // The exchange knows the operator "200"/"secret" and grants every subscription; extra keys
    // are merged into that scenario.
    void StartExchange(const nlohmann::json& extra = nlohmann::json::object());
    // Writes the signed-in profile (these extensions watched) and starts the application with the
    // program's windows; the frame is shown.
    void StartConsole(const std::vector<std::string>& watched = {"201", "202"});
    // StartConsole's profile, written into the folders of setup without starting the console
    // (its folder: the data folder and the operator's number).
    void WriteConsoleProfile(const CHalyxApp::Setup& setup,
                             const std::vector<std::string>& watched = {"201", "202"});
    // Connects now (instead of a second later), waits for the sign-in, answers the extension-list
    // subscription with the operator and the watched extensions and waits for their cards. The
    // exchange lists each watched extension with its type in types (ExtensionType), a user when
    // it has none there.
    void SignIn(const std::map<std::string, int>& types = {});
    // The rest of SignIn once the console connects by itself (the exchange's records from since
    // on): waits for the sign-in and answers the extension list.
    void FinishSignIn(int since, const std::map<std::string, int>& types = {});
    // The exit command and the whole shut-down, until the configuration is saved.
    void ExitConsole();
    // After ExitConsole: ends the application and starts it again on the profile as the last run
    // left it; then SignIn again.
    void RestartConsole();
    // Serves the GUI thread until the condition holds; false when only a hang would get there.
    bool ProcessUntil(const std::function<bool()>& condition);
    // The exchange's first record from since on that matches, waited for while the GUI thread is
    // served (the console's windows act on what the exchange sends only there). Never wait with
    // the exchange's own WaitDocument here: it would hold the GUI thread still.
    std::optional<RecordedDocument> WaitDocument(const nlohmann::json& match, int since = 0);
    // The operator's own presence, as the exchange reports it on the own subscription.
    void OwnPresence(const std::string& status);
    // The own telephone's dialog of Tia's (219) call 7019, which rang the telephone, in a state
    // (2 ringing, 4 talking, 3 ended), as the exchange reports it on the own dialog subscription.
    void OwnDialog(int state);
    // One dialog of the extension's telephone with Tia (219), as the exchange reports it: the
    // dialog's call id, its state (1 proceeding, 2 ringing, 4 talking, 3 ended), the call's GUID
    // ("guid-" and the call id when none is named) and its call state (1 for a queue's caller).
    static nlohmann::json DialogOf(const std::string& extension, const std::string& callId,
                                   int state, const std::string& guid = "", int callState = 0);
    // The exchange reports these dialogs in one notification, in order, on the extension's
    // dialog subscription.
    void ReportDialogs(const std::string& extension, const nlohmann::json& dialogs);
    // The console's latest subscription of that type (for that extension, when one is named),
    // waited for as WaitDocument waits. Its request names the id a notice quotes and the link a
    // notice goes on: the console opens further links for its file transfers.
    std::optional<RecordedDocument> WaitSubscription(int type, const std::string& extension = "");

    CMainFrame& Frame() const;
    // How the console's settings windows run their dialogs, where a test puts its hooks.
    SetupDialogs& SetupDialogsOf() const;
    CHalyxDialer& Dialer() const;
    // The phone pane's number box and its status line, as the operator sees them.
    CAddressTextBox& Box() const;
    std::string Status() const;
    // A key as the operator presses it: to whatever holds the keyboard now.
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void TypeDigits(const std::string& digits);
    // A picture button of the phone pane by its control id.
    CHalyxButton& DialerButton(int id) const;
    // The console's first placement of that destination ("tel:201"), waited for, and its id.
    // The first call placed to the destination, from the exchange's record at since on.
    std::optional<RecordedDocument> Placement(const std::string& destination, int since = 0);
    std::string PlacedCall(const std::string& destination);
    // The calls the console holds (each leg a record).
    size_t CallCount() const;
    CHalyxHistory& History() const;
    CHalyxMessengerWnd& Messenger() const;
    CHalyxVoiceMailWnd& VoiceMail() const;
    CHalyxContactsWnd& Contacts() const;
    CHalyxWatchView& WatchView() const;
    // The voice-mail list as the exchange's list of one message fills it: message 7 from Ann
    // (201), started at kVoiceMessageStart, 3 seconds long.
    CVoiceMailList& ListOneVoiceMessage() const;
    static constexpr int64_t kVoiceMessageStart = 1797101978;
    // The exchange lists the messages of ids on the mailbox subscription, on its link; message
    // n starts n - 7 seconds after message 7.
    void SendVoiceMessages(const RecordedDocument& mailbox, const std::vector<int>& ids = {7});
    // The exchange reports a call of the operator's with party on the call-record subscription:
    // record number, duration in seconds.
    void ReportCallRecord(const std::string& party, int number, int duration = 20);
    // The extension numbers first to last, as text.
    static std::vector<std::string> Extensions(int first, int last);
    // The voice message (its id and start) is on disk already, so a click on its play cell plays
    // it at once; the click.
    void StoreVoiceMessageFile(int32_t id, int64_t start) const;
    static void ClickPlay(CVoiceMailList& list, int64_t id);
    // The watched extension's phone record (null until its card exists).
    WatchedPhone* Phone(const std::string& extension) const;
    // The extension's card (null until it exists).
    CHalyxCard* CardOf(const std::string& extension) const;
    // Ends the console's own link (the one its subscriptions went on), not a file transfer's,
    // which may have opened after it; false when there was none to end.
    bool CloseConsoleLink();
    // The tip window shown now (any tip of the console), if any.
    static QLabel* ShownTipWindow();
    // The application's log so far.
    std::string Log() const;
    std::string DataFolder() const;

    // The application's set-up as halyx makes it, over the folders in dir.
    CHalyxApp::Setup ConsoleSetup() const;
    // Starts the application on the profile in dir.
    void LaunchConsole(CHalyxApp::Setup setup);

    QTemporaryDir dir;
    // The locale the console starts in (its language); the throwaway application's when empty.
    std::string localeName;
    // Where the console's windows read the pointer; the real pointer when null.
    const PointerSource* pointerSource = nullptr;
    // The audio output the console plays on; the system's when null.
    const SoundOutput* soundOutput = nullptr;
    // What the console measures time on (its loop's timers, the link's time-outs); the steady
    // clock when null.
    Clock* clock = nullptr;
    // Both set: StartExchange takes TLS links only, with this certificate and key.
    std::string exchangeCert;
    std::string exchangeKey;
    // With both set: the TLS links end at the exchange's TLS front (TestExchangeOptions::tlsFront).
    bool exchangeTlsFront = false;
    TestExchange exchange;
    // The profile's update server: a loopback port that refuses, so that the console's check for
    // updates never looks up or reaches the vendor's server.
    RefusingPort updateServer;
    std::unique_ptr<CHalyxApp> app;
    std::vector<std::string> watched;
};

// The console signed in, with its voice-mail subscription granted.
class SignedInWithMailbox : public WholeProgram {
protected:
    void SetUp() override;
    // The exchange notifies verb (of the call service) on the mailbox subscription, on its link.
    bool Mailbox(const std::string& verb, const nlohmann::json& list);

    std::optional<RecordedDocument> mail;
};
