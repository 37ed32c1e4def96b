// The phone pane as an operator hears it at the keyboard, in each of the console's languages: the
// status line before the first link, the dial pad that F9 shows, the prompt for a number, a line
// left without its call beside another, the voice-mail transfer's outcome and the voice-mail
// service call's "Requesting..." line.
#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "calls/CallTable.h"
#include "controls/CHalyxButton.h"
#include "controls/CHalyxCustomEdit.h"
#include "controls/CLabel.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CDialPadWnd.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerControls.h"
#include "dialer/DialerCore.h"
#include "frame/CMainFrame.h"
#include "platform/StringTable.h"
#include "support/qt/SpokenNotices.h"

namespace {

using nlohmann::json;

struct PhoneWords {
    Language language;
    const char* offline;
    const char* online;
    const char* prompt;
    const char* padName;
    const char* padKeys;
    const char* padShown;
    const char* padHidden;
    // The connection button's word once the link is made: another word than the presence.
    const char* connected;
    const char* voiceMailPrompt;
    const char* toVoiceMail;
    const char* voiceMailFailed;
    const char* requesting;
    const char* serviceRefused;
    // The statuses the console knows in the operator's words, and one it does not know as the
    // exchange gave it.
    const char* away;
    const char* dnd;
    const char* unknown;
    // Line 2 without its call while Ann's stays up on line 1: its number cancelled, its call
    // with Bob ended.
    const char* lineFreed;
    const char* lineEnded;
};
void PrintTo(const PhoneWords& words, std::ostream* out) {
    PrintTo(words.language, out);
}

class PhonePaneWords : public WholeProgram, public ::testing::WithParamInterface<PhoneWords> {
protected:
    void SetUp() override { localeName = GetParam().language.locale; }
    void TearDown() override {
        WholeProgram::TearDown();
        strings::SetUiLanguage(strings::kEnglish);
    }
    // Signed in, online, the main window active and the keyboard in the phone pane.
    void StartAtThePhone(const json& scenario = LegsAsTheExchangeRunsThem()) {
        StartExchange(scenario);
        StartConsole();
        SignIn();
        OwnPresence("Online");
        ASSERT_TRUE(ProcessUntil([&] { return !DialerButton(DialerId::kDnd).IsDisabled(); }));
        Frame().activateWindow();
        ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
        Dialer().setFocus();
        // What the pane said of signing in is said before the test listens.
        QCoreApplication::processEvents();
        spoken.said.clear();
    }
    // A call to Ann dialled with Enter, talking; the placed leg's id.
    std::string CallAnn() {
        TypeDigits("201");
        Press(Qt::Key_Return);
        const std::string leg = PlacedCall("tel:201");
        EXPECT_TRUE(ProcessUntil([&] {
            return Status() == strings::Load(StringId::kCallEstablishedStatus) &&
                   !DialerButton(DialerId::kVoiceMailTransfer).IsDisabled();
        })) << Status();
        return leg;
    }
    int Told(const QString& notice) const { return spoken.Count(notice); }
    std::string All() const { return spoken.List(); }
    static QString Word(const char* text) { return QString::fromUtf8(text); }
    bool PadShown() const {
        return Dialer().DialPad() != nullptr && Dialer().DialPad()->isVisible();
    }
    // F9 as the operator presses it, until the pad shows (or hides). The offscreen desktop
    // activates every window it shows, the pad too, which hands the activation straight back to
    // the console's window: the keys go on once it has.
    void PressPadKey(bool shows) {
        std::vector<QWindow*> activated;
        const QMetaObject::Connection watch =
            QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged,
                             [&activated](QWindow* window) { activated.push_back(window); });
        Press(Qt::Key_F9);
        const bool done = ProcessUntil([&] {
            if (PadShown() != shows) {
                return false;
            }
            const QWindow* pad = Dialer().DialPad()->windowHandle();
            return !shows ||
                   (std::find(activated.begin(), activated.end(), pad) != activated.end() &&
                    QApplication::activeWindow() == &Frame());
        });
        QObject::disconnect(watch);
        ASSERT_TRUE(done) << (shows ? "F9 showed no pad" : "F9 left the pad shown");
    }

    SpokenNotices spoken;
};

// Before the first link the status line says the phone is offline in the operator's language,
// on the screen and to a reader.
TEST_P(PhonePaneWords, TheStatusLineBeforeTheFirstLinkIsInTheOperatorsLanguage) {
    const PhoneWords& words = GetParam();
    StartExchange();
    StartConsole();
    CLabel* status = Dialer().findChild<CLabel*>("dialerStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->Text(), Word(words.offline));
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(status);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(QAccessible::Name), Word(words.offline));
    // The exchange names the presence once the link is made: a status the console knows is
    // shown and told in the operator's words, as the cards say it; another as the exchange gave it.
    SignIn();
    for (const auto& [sent, shown] : {std::pair{"Online", words.online},
                                      {"Away", words.away},
                                      {"DND", words.dnd},
                                      {"Lunch", words.unknown}}) {
        SCOPED_TRACE(sent);
        OwnPresence(sent);
        EXPECT_TRUE(ProcessUntil([&] { return status->Text() == Word(shown); }))
            << status->Text().toStdString();
        EXPECT_EQ(line->text(QAccessible::Name), Word(shown));
    }
    // The link and the presence Online are two things, told in two words.
    OwnPresence("Online");
    ASSERT_TRUE(ProcessUntil([&] { return status->Text() == Word(words.online); }));
    QAccessibleInterface* connection =
        QAccessible::queryAccessibleInterface(&DialerButton(DialerId::kConnection));
    ASSERT_NE(connection, nullptr);
    const QString link =
        connection->text(QAccessible::Name) + " | " + connection->text(QAccessible::Description);
    EXPECT_TRUE(link.contains(Word(words.connected))) << link.toStdString();
    EXPECT_FALSE(Word(words.online).contains(Word(words.connected))) << words.online;
    OwnPresence("offline");
    EXPECT_TRUE(ProcessUntil([&] { return status->Text() == Word(words.offline); }))
        << status->Text().toStdString();
}

// F9 shows the dial pad beside the phone pane and hides it, and the keyboard never leaves the
// pane: a reader hears the pad come, with where its keys go, and go; the digits typed reach the
// number box, which holds the keyboard; Escape closes the pad and leaves the number; with the pad
// shown F2 dials and F7 asks for the mailbox.
TEST_P(PhonePaneWords, F9ShowsTheDialPadAndTheKeysStayThePhonePanes) {
    const PhoneWords& words = GetParam();
    StartAtThePhone();
    QPointer<QWidget> before = QApplication::focusWidget();
    ASSERT_FALSE(before.isNull());
    PressPadKey(true);
    EXPECT_EQ(Told(Word(words.padShown)), 1) << All();
    CDialPadWnd* pad = Dialer().DialPad();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(pad);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), Word(words.padName));
    EXPECT_EQ(face->text(QAccessible::Description), Word(words.padKeys));
    EXPECT_FALSE(face->state().focused);
    EXPECT_EQ(QApplication::focusWidget(), before.data());

    TypeDigits("20");
    EXPECT_TRUE(ProcessUntil([&] { return Box().Text() == "20"; })) << Box().Text().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), Box().Inner());
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(Box().Inner());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->state().focused);
    EXPECT_EQ(box->text(QAccessible::Value), QStringLiteral("20"));

    PressPadKey(false);
    EXPECT_EQ(Told(Word(words.padHidden)), 1) << All();
    EXPECT_EQ(QApplication::focusWidget(), Box().Inner());
    PressPadKey(true);
    EXPECT_EQ(Told(Word(words.padShown)), 2) << All();
    // Escape closes the pad only: the number typed is still there.
    Press(Qt::Key_Escape);
    EXPECT_TRUE(ProcessUntil([&] { return !PadShown(); }));
    EXPECT_EQ(Box().Text(), QStringLiteral("20"));
    EXPECT_EQ(QApplication::focusWidget(), Box().Inner());

    PressPadKey(true);
    TypeDigits("1");
    Press(Qt::Key_F2);
    EXPECT_FALSE(PlacedCall("tel:201").empty()) << "F2 dialled nothing beside the pad";
    ASSERT_TRUE(ProcessUntil([&] {
        return Status() == strings::Load(StringId::kCallEstablishedStatus) &&
               !DialerButton(DialerId::kVoiceMailTransfer).IsDisabled();
    })) << Status();
    ASSERT_TRUE(PadShown());
    Press(Qt::Key_F7);
    EXPECT_TRUE(ProcessUntil([&] { return Status() == words.voiceMailPrompt; })) << Status();
    EXPECT_TRUE(PadShown());
}

// A line left without its call while another line's call stays up is told by its number, with
// the calls still up: F7 asks for a mailbox, F2 takes the call back and then opens line 2, F3
// cancels it; a call on line 2 that ends is told with its line and the line the pane goes on to.
TEST_P(PhonePaneWords, ALineLeftWithoutItsCallIsNamedWithTheCallsStillUp) {
    const PhoneWords& words = GetParam();
    StartAtThePhone();
    CallAnn();
    Press(Qt::Key_F7);
    ASSERT_TRUE(ProcessUntil([&] { return Status() == words.voiceMailPrompt; })) << Status();
    Press(Qt::Key_F2);
    ASSERT_TRUE(ProcessUntil([&] {
        return Status() == strings::Load(StringId::kCallEstablishedStatus);
    })) << Status();
    Press(Qt::Key_F2);
    ASSERT_TRUE(ProcessUntil([&] {
        return Status() == words.prompt && Dialer().Core().GetActiveGuiID() == 1;
    })) << Status();
    // F3, heard in one notice alone.
    const auto hangUpTells = [&](const char* told) {
        QCoreApplication::processEvents();
        spoken.said.clear();
        Press(Qt::Key_F3);
        EXPECT_TRUE(ProcessUntil([&] { return Told(Word(told)) == 1; })) << All();
        QCoreApplication::processEvents();
        EXPECT_EQ(spoken.said.size(), 1u) << All();
    };
    hangUpTells(words.lineFreed);

    Press(Qt::Key_F2);
    ASSERT_TRUE(ProcessUntil([&] { return Box().isVisible(); })) << Status();
    TypeDigits("202");
    Press(Qt::Key_Return);
    ASSERT_FALSE(PlacedCall("tel:202").empty());
    ASSERT_TRUE(ProcessUntil([&] {
        return Status() == strings::Load(StringId::kCallEstablishedStatus) &&
               Dialer().Core().GetActiveGuiID() == 1;
    })) << Status();
    hangUpTells(words.lineEnded);
}

// The prompt for a number is told as the input opens, never after the digits typed: once they
// are in the box it is not told at all.
TEST_P(PhonePaneWords, ThePromptForANumberNeverFollowsTheDigitsTyped) {
    const PhoneWords& words = GetParam();
    StartAtThePhone();
    TypeDigits("201");
    ASSERT_TRUE(ProcessUntil([&] { return Box().Text() == "201"; }));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(Status(), words.prompt);
    for (const QString& notice : spoken.said) {
        EXPECT_FALSE(notice.contains(Word(words.prompt))) << All();
    }
}

// F7 transfers Ann to a voice mailbox; the exchange takes the transfer or refuses it with a
// cause. The outcome is told once, the success in words of voice mail, a refusal with its cause.
class VoiceMailTransferWords : public PhonePaneWords {
protected:
    void TransferAnnToVoiceMail(const json& transferRule, const QString& outcome) {
        json scenario = LegsAsTheExchangeRunsThem();
        scenario["rules"].push_back(transferRule);
        StartAtThePhone(scenario);
        CallAnn();
        QCoreApplication::processEvents();
        spoken.said.clear();
        Press(Qt::Key_F7);
        ASSERT_TRUE(ProcessUntil([&] { return Box().isVisible(); })) << Status();
        TypeDigits("202");
        Press(Qt::Key_F7);
        ASSERT_TRUE(ProcessUntil(
            [&] { return Dialer().DialerTimers().IsRunning(DialerCore::kTimerTransfer); }));
        Dialer().DialerTimers().Kill(DialerCore::kTimerTransfer);
        Dialer().OnDialerTimer(DialerCore::kTimerTransfer);
        const auto transfer = WaitDocument({{"method", "transfercall"}});
        ASSERT_TRUE(transfer.has_value());
        EXPECT_EQ(transfer->params.at(1), "ar:202");
        auto told = [&] {
            return std::count_if(spoken.said.begin(), spoken.said.end(),
                                 [&](const QString& notice) { return notice.contains(outcome); });
        };
        EXPECT_TRUE(ProcessUntil([&] { return told() > 0; })) << All();
        QCoreApplication::processEvents();
        EXPECT_EQ(told(), 1) << All();
    }
};

// F7 asks for the mailbox, shown and told, in words of voice mail: not as F4 asks for the
// number of a party.
TEST_P(VoiceMailTransferWords, F7AsksForTheMailboxToTransferTo) {
    const QString prompt = Word(GetParam().voiceMailPrompt);
    StartAtThePhone();
    CallAnn();
    QCoreApplication::processEvents();
    spoken.said.clear();
    Press(Qt::Key_F7);
    ASSERT_TRUE(ProcessUntil([&] { return Box().isVisible(); })) << Status();
    EXPECT_TRUE(ProcessUntil([&] { return QString::fromStdString(Status()) == prompt; }))
        << Status();
    EXPECT_TRUE(ProcessUntil([&] {
        return std::any_of(spoken.said.begin(), spoken.said.end(),
                           [&](const QString& notice) { return notice.contains(prompt); });
    })) << All();
}

TEST_P(VoiceMailTransferWords, ATransferToVoiceMailIsToldOnce) {
    // The exchange tells the transferred leg trying after the operator's own leg has closed.
    TransferAnnToVoiceMail({{"method", "transfercall"},
                            {"action", "answer"},
                            {"delay_ms", 300},
                            {"then", json::array({{{"method", kCallService + "callstatechanged"},
                                                   {"params", json::array({"$id", 0, 0})}}})}},
                           Word(GetParam().toVoiceMail));
}

TEST_P(VoiceMailTransferWords, ARefusedTransferToVoiceMailIsToldWithItsCause) {
    TransferAnnToVoiceMail(
        {{"method", "transfercall"}, {"action", "fault"}, {"code", 3}, {"text", "mailbox full"}},
        Word(GetParam().voiceMailFailed));
}

// Ctrl+7 calls the voice-mail service: the pane says it is requesting until the request ends,
// whichever way it ends, and never after.
class VoiceMailServiceWords : public PhonePaneWords {
protected:
    // The mailbox has a new message, so the envelope's key calls the service; the placed leg.
    std::optional<RecordedDocument> RequestVoiceMail(const json& scenario) {
        StartAtThePhone(scenario);
        const std::optional<RecordedDocument> mail = WaitSubscription(10);
        EXPECT_TRUE(mail.has_value()) << "the mailbox was never subscribed to";
        if (!mail) {
            return std::nullopt;
        }
        SendOptions onItsLink;
        onItsLink.link = mail->link;
        EXPECT_TRUE(exchange.Notify(
            kCallService + "mwilistarrived",
            json::array({mail->id, json::array({{{"Type", 0}, {"NewMsg", 1}, {"OldMsg", 0}}})}),
            onItsLink));
        EXPECT_TRUE(ProcessUntil(
            [&] { return Dialer().Core().Slot(DialerCore::kVoiceMailSlot).shown != 0; }));
        const int since = exchange.NextIndex();
        Press(Qt::Key_7, Qt::ControlModifier);
        std::optional<RecordedDocument> placed = WaitDocument({{"method", "createcall"}}, since);
        EXPECT_TRUE(placed.has_value()) << "Ctrl+7 placed no call";
        return placed;
    }
    // The request has ended: the line no longer says it is requesting.
    void ExpectRequestingGone() {
        EXPECT_TRUE(ProcessUntil([&] { return Status() != GetParam().requesting; })) << Status();
        QCoreApplication::processEvents();
        EXPECT_NE(Status(), GetParam().requesting);
    }
};

TEST_P(VoiceMailServiceWords, ARefusedRequestLeavesNoRequestingLine) {
    json scenario = LegsAsTheExchangeRunsThem();
    const json refusal = {
        {"method", "createcall"}, {"action", "fault"}, {"code", 3}, {"text", "no service"}};
    scenario["rules"].insert(scenario["rules"].begin(), refusal);
    ASSERT_TRUE(RequestVoiceMail(scenario).has_value());
    ExpectRequestingGone();
    EXPECT_EQ(QString::fromStdString(Status()), Word(GetParam().serviceRefused));
}

// The exchange taking the request ("Requesting service") is the change the key's press was told
// as ("Requesting..."): a reader hears the request once.
TEST_P(VoiceMailServiceWords, TheRequestIsToldOnce) {
    json scenario = LegsAsTheExchangeRunsThem();
    const json trying = {{"method", "createcall"},
                         {"action", "answer"},
                         {"then", json::array({{{"method", kCallService + "callstatechanged"},
                                                {"params", json::array({"$id", 0, 0})}}})}};
    scenario["rules"].insert(scenario["rules"].begin(), trying);
    ASSERT_TRUE(RequestVoiceMail(scenario).has_value());
    const std::string taken = strings::Load(StringId::kRequestingServiceStatus);
    ASSERT_TRUE(ProcessUntil([&] { return Status() == taken; })) << Status();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const auto requests =
        std::count_if(spoken.said.begin(), spoken.said.end(), [&](const QString& notice) {
            return notice.contains(Word(GetParam().requesting)) ||
                   notice.contains(QString::fromStdString(taken));
        });
    EXPECT_EQ(requests, 1) << All();
}

TEST_P(VoiceMailServiceWords, TheServiceCallsEndLeavesNoRequestingLine) {
    const std::optional<RecordedDocument> placed = RequestVoiceMail(LegsAsTheExchangeRunsThem());
    ASSERT_TRUE(placed.has_value());
    SendOptions onItsLink;
    onItsLink.link = placed->link;
    ASSERT_TRUE(exchange.Notify(kCallService + "callstatechanged", json::array({placed->id, 3, 0}),
                                onItsLink));
    ExpectRequestingGone();
}

TEST_P(VoiceMailServiceWords, ALostLinkLeavesNoRequestingLine) {
    // The exchange never tells how the service call goes: the pane is still requesting.
    ASSERT_TRUE(RequestVoiceMail(json::object()).has_value());
    ASSERT_TRUE(ProcessUntil([&] { return Status() == GetParam().requesting; })) << Status();
    ASSERT_TRUE(CloseConsoleLink());
    ExpectRequestingGone();
}

const PhoneWords kPhoneWords[] = {
    PhoneWords{{"English", "en_US.UTF-8", 1033},
               "Status: Offline",
               "Status: Online",
               "Enter phone number",
               "Dial pad",
               "The keys 0 to 9, * and # go into the number; Escape closes the pad",
               "Dial pad shown",
               "Dial pad hidden",
               "Connected",
               "Transfer to voice mail: enter the mailbox number",
               "Transferred to voice mail",
               "Transfer to voice mail failed: mailbox full",
               "Requesting...",
               "The exchange refused the request: no service",
               "Status: Away",
               "Status: Do not disturb",
               "Status: Lunch",
               "Line 2 is free. Line 1 also connected: Ext 201. 201",
               "Line 2. Call ended. Ext 202. 202. Line 1. Call established. Ext 201. 201"},
    PhoneWords{{"French", "fr_FR.UTF-8", 1036},
               "Statut\u00a0: Hors ligne",
               "Statut\u00a0: En ligne",
               "Entrez le numéro de téléphone",
               "Clavier numérique",
               "Les touches 0 à 9, * et # vont dans le numéro\u00a0; Échap ferme le clavier",
               "Clavier numérique affiché",
               "Clavier numérique masqué",
               "Connecté",
               "Transfert vers la messagerie vocale : entrez le numéro de la boîte vocale",
               "Transféré vers la messagerie vocale",
               "Échec du transfert vers la messagerie vocale\u00a0: mailbox full",
               "Demande en cours...",
               "Le central a refusé la demande\u00a0: no service",
               "Statut\u00a0: Absent",
               "Statut\u00a0: Ne pas déranger",
               "Statut\u00a0: Lunch",
               "La ligne 2 est libre. Ligne 1 aussi en communication\u00a0: Ext 201. 201",
               "Ligne 2. Appel terminé. Ext 202. 202. Ligne 1. Appel établi. Ext 201. 201"},
    PhoneWords{{"Spanish", "es_ES.UTF-8", 3082},
               "Estado: Fuera de línea",
               "Estado: En línea",
               "Introduzca el número de teléfono",
               "Teclado de marcación",
               "Las teclas 0 a 9, * y # van al número; Escape cierra el teclado",
               "Teclado de marcación mostrado",
               "Teclado de marcación oculto",
               "Conectado",
               "Transferencia al buzón de voz: introduzca el número del buzón",
               "Transferido al buzón de voz",
               "No se pudo transferir al buzón de voz: mailbox full",
               "Solicitando...",
               "La central rechazó la solicitud: no service",
               "Estado: Ausente",
               "Estado: No molestar",
               "Estado: Lunch",
               "La línea 2 está libre. Línea 1 también conectada: Ext 201. 201",
               "Línea 2. Llamada finalizada. Ext 202. 202. Línea 1. Llamada establecida. Ext 201. "
               "201"}};

std::string PhoneLanguage(const ::testing::TestParamInfo<PhoneWords>& info) {
    return info.param.language.name;
}

INSTANTIATE_TEST_SUITE_P(Languages, PhonePaneWords, ::testing::ValuesIn(kPhoneWords),
                         PhoneLanguage);
INSTANTIATE_TEST_SUITE_P(Languages, VoiceMailTransferWords, ::testing::ValuesIn(kPhoneWords),
                         PhoneLanguage);
INSTANTIATE_TEST_SUITE_P(Languages, VoiceMailServiceWords, ::testing::ValuesIn(kPhoneWords),
                         PhoneLanguage);

}  // namespace
