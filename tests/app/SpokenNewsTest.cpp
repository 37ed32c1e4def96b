// What a screen reader speaks by itself while the operator's focus is elsewhere: a call's
// progress and its party, a message as its alert shows, a ringing watched extension, new voice
// mail, a missed call, the setup wizard's results and pages, as the console tells the desktop's
// accessibility bridge: a reader speaks an object of the notification role that shows, with its
// name and description, and names the group the focus enters. And what the controls without a
// text of their own are called, in the console's language.
#include <QAccessible>
#include <QAccessibleEvent>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "alerts/CIncomingAlertWnd.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CHalyxWatchView.h"
#include "cards/CardRules.h"
#include "controls/AccessibleEvents.h"
#include "controls/CHalyxButton.h"
#include "controls/CHalyxCustomEdit.h"
#include "controls/CLabel.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CDialPadWnd.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerControls.h"
#include "frame/CConsoleWndBase.h"
#include "frame/CMainFrame.h"
#include "frame/FrameMenus.h"
#include "lists/CCallHistoryList.h"
#include "lists/CFilteredMsgHistoryList.h"
#include "lists/CHalyxHistoryList.h"
#include "lists/CVoiceMailList.h"
#include "paneids/PaneKind.h"
#include "panes/CHalyxHistory.h"
#include "panes/CHalyxMessengerWnd.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "platform/StringTable.h"
#include "profile/RoutingConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "resources/Resources.h"
#include "setup/CListCtrl_SortItems.h"
#include "setup/CPropPageDownloadWatchExt.h"
#include "setup/CPropertySheet.h"
#include "setup/SetupDialogs.h"
#include "support/CallRecordNotice.h"
#include "support/qt/LooseLines.h"
#include "support/qt/RecordingTray.h"
#include "support/qt/ShownAlerts.h"
#include "support/qt/SpokenNotices.h"
#include "watch/ExtensionType.h"
#include "watch/PhoneState.h"
#include "watch/WatchedPhone.h"

namespace {

using nlohmann::json;

// One notice as the bridge got it, read off the object when it was sent.
struct BridgeNotice {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    QString description;
    QPointer<QObject> object;
    // A state change: whether it was the checked state that changed.
    bool checkedChanged = false;
};

// The dialog of a call from the florist ringing at extension 202, as the exchange sends it.
json FloristRingsAt202() {
    return {{"CallID", "5001"},
            {"CallType", 0},
            {"DlgState", 1},
            {"Dir", 0},
            {"CallState", 1},
            {"Dur", 0},
            {"Remote", "\"Florist\" <sip:0698765432@127.0.0.1>"},
            {"Local", "sip:202@127.0.0.1"}};
}

// Shows the window and waits until it is the active one, as a modal run or the desktop makes it.
void ShowAndActivate(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 30000));
}

class SpokenNews : public WholeProgram {
protected:
    void SetUp() override {
        previous_ = accessible_events::SetListener([this](QAccessibleEvent& event) {
            QAccessibleInterface* face = event.accessibleInterface();
            const bool valid = face != nullptr && face->isValid();
            heard.push_back(
                {event.type(), valid ? face->role() : QAccessible::NoRole,
                 valid ? face->text(QAccessible::Name) : QString(),
                 valid ? face->text(QAccessible::Description) : QString(), event.object(),
                 event.type() == QAccessible::StateChanged &&
                     static_cast<QAccessibleStateChangeEvent&>(event).changedStates().checked});
        });
    }
    void TearDown() override {
        WholeProgram::TearDown();
        accessible_events::SetListener(std::move(previous_));
    }

    // What a reader speaks: each notification that showed, its name and description.
    std::vector<QString> Spoken() const {
        std::vector<QString> spoken;
        for (const BridgeNotice& notice : heard) {
            if (notice.type == QAccessible::ObjectShow &&
                notice.role == QAccessible::Notification) {
                spoken.push_back(notice.name + " | " + notice.description);
            }
        }
        return spoken;
    }
    // Waits until a reader has spoken something with all of these words.
    bool SpeaksWithin(const std::vector<QString>& words) {
        return ProcessUntil([&] {
            for (const QString& spoken : Spoken()) {
                bool all = true;
                for (const QString& word : words) {
                    all = all && spoken.contains(word);
                }
                if (all) {
                    return true;
                }
            }
            return false;
        });
    }
    // A reader speaks the windows around a notice before it, by their names and every line they
    // show: a notice inside a dialog (the wizard) came after its title and lines, the line it
    // tells among them. The notices heard lie in no dialog.
    void ExpectNoticesOutsideDialogs() const {
        for (const BridgeNotice& notice : heard) {
            if (notice.type != QAccessible::ObjectShow ||
                notice.role != QAccessible::Notification || notice.object == nullptr) {
                continue;
            }
            for (QAccessibleInterface* around =
                     QAccessible::queryAccessibleInterface(notice.object)->parent();
                 around != nullptr; around = around->parent()) {
                EXPECT_NE(around->role(), QAccessible::Dialog)
                    << notice.name.toStdString() << " in "
                    << around->text(QAccessible::Name).toStdString();
            }
        }
    }
    std::string SpokenList() const { return SpokenNotices::List(Spoken()); }
    // How many notices a reader spoke that hold words.
    int SpokenWith(const QString& words) const {
        const std::vector<QString> spoken = Spoken();
        return static_cast<int>(
            std::count_if(spoken.begin(), spoken.end(),
                          [&](const QString& said) { return said.contains(words); }));
    }
    // The settings sheet as the console's menu opens it, shown on the page of that object name:
    // onPage has it there, then it is cancelled; a dialog it opens meanwhile goes to inner.
    void OnSettingsPage(const char* page, const std::function<void(QDialog&)>& inner,
                        const std::function<void(CPropertySheet&)>& onPage) {
        const SetupDialogs::HookGuard guard(SetupDialogsOf(), [&](QDialog& shown) {
            auto* sheet = qobject_cast<CPropertySheet*>(&shown);
            if (sheet == nullptr) {
                inner(shown);
                return shown.result();
            }
            ShowAndActivate(*sheet);
            for (int i = 0; i < sheet->GetPageCount(); ++i) {
                if (sheet->GetPage(i)->objectName() == QLatin1String(page)) {
                    EXPECT_TRUE(sheet->SetActivePage(i));
                }
            }
            onPage(*sheet);
            sheet->PressCancel();
            return sheet->result();
        });
        Frame().OnCommand(kCmdSettingsSheet);
    }

    // Chooses the pane's entry of the console's menu as the keyboard does: F10, Down to
    // "Panes", Right into it, Down to the pane, Enter.
    bool ChooseInPanesMenu(int kind) {
        bool chosen = false;
        QTimer::singleShot(0, &Frame(), [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            const QString panes = QString::fromStdString(strings::Load(StringId::kPanes));
            for (qsizetype i = 0;
                 i < menu->actions().size() &&
                 (menu->activeAction() == nullptr || menu->activeAction()->text() != panes);
                 ++i) {
                QTest::keyClick(menu, Qt::Key_Down);
            }
            QTest::keyClick(menu, Qt::Key_Right);
            auto* entries = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (entries == nullptr || entries == menu) {
                QTest::keyClick(menu, Qt::Key_Escape);
                return;
            }
            for (qsizetype i = 0; i < entries->actions().size() &&
                                  (entries->activeAction() == nullptr ||
                                   entries->activeAction()->data().toInt() != kCmdPaneFirst + kind);
                 ++i) {
                QTest::keyClick(entries, Qt::Key_Down);
            }
            chosen = entries->activeAction() != nullptr &&
                     entries->activeAction()->data().toInt() == kCmdPaneFirst + kind;
            QTest::keyClick(entries, chosen ? Qt::Key_Return : Qt::Key_Escape);
        });
        QWidget* keyboard = QApplication::focusWidget();
        QTest::keyClick(keyboard != nullptr ? keyboard : &Frame(), Qt::Key_F10);
        return ProcessUntil([&] { return chosen; });
    }
    // The open pane, or the card area, that holds the frame's keyboard; null for none. The
    // frame's own: a menu that closes leaves no window active here.
    QWidget* AreaWithKeyboard() {
        QWidget* focus = Frame().focusWidget();
        if (focus == nullptr || !focus->isVisible()) {
            return nullptr;
        }
        for (int kind = 0; kind < kPaneKindCount; ++kind) {
            QWidget* pane = Frame().FindPaneByIndex(kind);
            if (pane != nullptr && pane->isVisible() && pane->isAncestorOf(focus)) {
                return pane;
            }
        }
        QWidget* cards = &WatchView();
        return cards->isAncestorOf(focus) || cards == focus ? cards : nullptr;
    }
    // A call from remote ("\"Name\" <sip:number@host>") rings at the watched extension, whose
    // card shows it, with shown among its words, whether or not a reader is told.
    void RingAt(const std::string& extension, const std::string& remote, const std::string& shown) {
        const std::optional<RecordedDocument> dialogs = WaitSubscription(3, extension);
        ASSERT_TRUE(dialogs.has_value());
        json entry = FloristRingsAt202();
        entry["CallID"] = "51" + extension;
        entry["Remote"] = remote;
        entry["Local"] = "sip:" + extension + "@127.0.0.1";
        ASSERT_TRUE(exchange.Notify(kCallService + "dlgarrived",
                                    json::array({dialogs->id, json::array({entry})}),
                                    OnLinkOf(dialogs)));
        ASSERT_TRUE(ProcessUntil([&] {
            return std::any_of(heard.begin(), heard.end(), [&](const BridgeNotice& notice) {
                return notice.type == QAccessible::DescriptionChanged &&
                       notice.description.contains(QString::fromStdString(shown));
            });
        })) << "the card did not take the call of "
            << shown;
    }
    // The console signed in to the exchange, in the language.
    void StartSignedIn(const Language& language) {
        localeName = language.locale;
        StartExchange();
        StartConsole();
        SignIn();
    }
    SendOptions OnLinkOf(const std::optional<RecordedDocument>& subscription) {
        SendOptions options;
        options.link = subscription->link;
        return options;
    }

    std::vector<BridgeNotice> heard;

private:
    accessible_events::Listener previous_;
};

// The cases of one language: what the console says in it, in a table row that holds the language.
// The test list names a row by its language.
template <typename Words>
class SpokenIn : public SpokenNews, public ::testing::WithParamInterface<Words> {};

template <typename Words>
requires requires(const Words& words) {
    words.language.locale;
}
void PrintTo(const Words& words, std::ostream* out) {
    PrintTo(words.language, out);
}

// The test list names a case of one language by its language.
template <typename Words>
std::string NamedByLanguage(const ::testing::TestParamInfo<Words>& info) {
    return info.param.language.name;
}

// One notice a reader hears, in a language.
struct OneNotice {
    Language language;
    const char* words;
};

TEST_F(SpokenNews, ACallsProgressAndPartyAreSpokenAndItsClockSaysNothing) {
    StartExchange(LegsAsTheExchangeRunsThem());
    StartConsole({"201", "202"});
    SignIn();
    OwnPresence("Online");
    ASSERT_TRUE(ProcessUntil([&] { return !DialerButton(DialerId::kDnd).IsDisabled(); }));

    // The operator dials while the messenger holds the focus.
    auto* number = Dialer().findChild<CAddressTextBox*>("dialerAddress");
    ASSERT_NE(number, nullptr);
    Dialer().SetPhoneNumber("201", "", NumberMode::kServiceKey);
    ASSERT_EQ(number->Text(), "201");
    heard.clear();
    DialerButton(DialerId::kCall).click();
    PlacedCall("tel:201");
    ASSERT_TRUE(ProcessUntil([&] { return Status() == "Call established"; })) << Status();
    // The exchange's list names 201 "Ext 201".
    EXPECT_TRUE(SpeaksWithin({"Calling...", "Ext 201. 201"})) << SpokenList();
    EXPECT_TRUE(SpeaksWithin({"Call established. Ext 201. 201"})) << SpokenList();

    // The clock runs: the duration label is the one thing whose name changes, once a tick.
    heard.clear();
    for (int tick = 0; tick < 8; ++tick) {
        Dialer().OnDialerTimer(DialerCore::kTimerDuration);
    }
    int renamed = 0;
    for (const BridgeNotice& notice : heard) {
        if (notice.type != QAccessible::NameChanged) {
            continue;
        }
        ++renamed;
        EXPECT_EQ(notice.object != nullptr ? notice.object->objectName().toStdString() : "gone",
                  "dialerDuration")
            << "renamed to the same name: " << notice.name.toStdString();
    }
    EXPECT_LE(renamed, 8);
    EXPECT_TRUE(Spoken().empty()) << "the clock is not news:" << SpokenList();

    // Ann hangs up: the pane goes straight back to the operator's presence, and a reader hears
    // the call end with it, in one notice (a reader cuts a notice short with the next).
    heard.clear();
    const std::optional<RecordedDocument> placed = Placement("tel:201");
    ASSERT_TRUE(placed.has_value());
    ASSERT_TRUE(exchange.Notify(kCallService + "callstatechanged", json::array({placed->id, 3, 0}),
                                OnLinkOf(placed)));
    ASSERT_TRUE(ProcessUntil([&] { return CallCount() == 0; }));
    ASSERT_TRUE(SpeaksWithin({"Status: Online"})) << SpokenList();
    EXPECT_EQ(Status(), "Status: Online");
    EXPECT_EQ(Spoken().back(), "Call ended. Ext 201. 201. Status: Online | ") << SpokenList();
    QCoreApplication::processEvents();
    EXPECT_EQ(Spoken().size(), 1u) << "the end was told twice:" << SpokenList();

    // Do not disturb, on and off, as the exchange confirms it: told in the words the cards use.
    heard.clear();
    OwnPresence("DND");
    EXPECT_TRUE(SpeaksWithin({"Do not disturb"})) << SpokenList();
    OwnPresence("Online");
    EXPECT_TRUE(SpeaksWithin({"Online"})) << SpokenList();
}

// A message's alert as a reader hears it in the operator's language: its title and sender
// joined as the language writes a label ("Nouveau message : ..." with a no-break space in
// French), then the text.
struct AlertWords {
    Language language;
    const char* name;
};
using SpokenAlert = SpokenIn<AlertWords>;

TEST_P(SpokenAlert, AMessagesAlertIsANotificationWithItsSenderAndText) {
    const AlertWords& words = GetParam();
    localeName = words.language.locale;
    StartExchange();
    StartConsole();
    SignIn();
    const std::optional<RecordedDocument> records = WaitSubscription(2);
    ASSERT_TRUE(records.has_value());
    heard.clear();
    ASSERT_TRUE(
        exchange.Notify(kCallService + "imarrived",
                        ArrivedIm("\"Ann Baker\" <sip:201@127.0.0.1>", "Lunch at noon?", "6001"),
                        OnLinkOf(records)));
    ASSERT_TRUE(ProcessUntil([] { return ShownAlerts().size() == 1; }));
    CIncomingAlertWnd* alert = ShownAlerts().front();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(alert);
    ASSERT_NE(face, nullptr);
    // The alert never takes the focus: as an alert a reader would count it among the dialogs
    // that wait for the operator ("1 unfocused dialog") each time it names the console's window.
    // It is a window of its own, spoken by its notice.
    EXPECT_EQ(face->role(), QAccessible::Window);
    EXPECT_FALSE(alert->isActiveWindow());
    EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(words.name));
    EXPECT_EQ(face->text(QAccessible::Description), "Lunch at noon?");
    EXPECT_TRUE(SpeaksWithin({QString::fromUtf8(words.name), "Lunch at noon?"})) << SpokenList();

    // A second message while the alert shows brings it up to date, and is spoken too.
    heard.clear();
    ASSERT_TRUE(exchange.Notify(
        kCallService + "imarrived",
        ArrivedIm("\"Ann Baker\" <sip:201@127.0.0.1>", "Or at one?", "6002"), OnLinkOf(records)));
    EXPECT_TRUE(SpeaksWithin({"Ann Baker", "Or at one?"})) << SpokenList();
}

INSTANTIATE_TEST_SUITE_P(Languages, SpokenAlert,
                         ::testing::Values(AlertWords{{"English", "en_US.UTF-8", 1033},
                                                      "New message: Ann Baker 201"},
                                           AlertWords{{"French", "fr_FR.UTF-8", 1036},
                                                      "Nouveau message\u00a0: Ann Baker 201"}),
                         [](const ::testing::TestParamInfo<AlertWords>& info) {
                             return std::string(info.param.language.name);
                         });

TEST_F(SpokenNews, ARingingExtensionNewVoiceMailAndAMissedCallAreSpoken) {
    StartExchange();
    StartConsole({"201", "202"});
    SignIn();
    const std::optional<RecordedDocument> records = WaitSubscription(2);
    const std::optional<RecordedDocument> mail = WaitSubscription(10);
    const std::optional<RecordedDocument> dialogs = WaitSubscription(3, "202");
    ASSERT_TRUE(records.has_value() && mail.has_value() && dialogs.has_value());

    struct NewsCase {
        const char* what;
        std::function<void()> send;
        std::vector<QString> spoken;
    };
    const NewsCase cases[] = {
        {"ringing",
         [&] {
             const json entry = FloristRingsAt202();
             ASSERT_TRUE(exchange.Notify(kCallService + "dlgarrived",
                                         json::array({dialogs->id, json::array({entry})}),
                                         OnLinkOf(dialogs)));
         },
         {"202", "Ringing", "Florist", "0698765432"}},
        {"voice mail",
         [&] {
             ASSERT_TRUE(
                 exchange.Notify(kCallService + "mwilistarrived",
                                 json::array({mail->id, json::array({{{"Type", 0},
                                                                      {"NewMsg", 2},
                                                                      {"OldMsg", 1},
                                                                      {"NewUrgentMsg", 0},
                                                                      {"OldUrgentMsg", 0}}})}),
                                 OnLinkOf(mail)));
         },
         {"New voice mail", "2"}},
        {"missed call",
         [&] {
             json notice = CallRecordNotice(records->id, 1);
             notice["params"][1] = 2;
             notice["params"][2]["From"] = "\"Jon King\" 210@127.0.0.1";
             ASSERT_TRUE(exchange.Send(json::array({notice}), OnLinkOf(records)));
         },
         {"Missed call", "Jon King", "210"}},
    };
    for (const NewsCase& row : cases) {
        SCOPED_TRACE(row.what);
        heard.clear();
        row.send();
        EXPECT_TRUE(SpeaksWithin(row.spoken)) << SpokenList();
    }

    // The same call again, its caller's name known now: the card tells it, and the ringing is
    // not spoken a second time.
    heard.clear();
    const json named = {{"CallID", "5001"},
                        {"CallType", 0},
                        {"DlgState", 1},
                        {"Dir", 0},
                        {"CallState", 1},
                        {"Dur", 0},
                        {"Remote", "\"Florist Shop\" <sip:0698765432@127.0.0.1>"},
                        {"Local", "sip:202@127.0.0.1"}};
    ASSERT_TRUE(exchange.Notify(kCallService + "dlgarrived",
                                json::array({dialogs->id, json::array({named})}),
                                OnLinkOf(dialogs)));
    ASSERT_TRUE(ProcessUntil([&] {
        return std::any_of(heard.begin(), heard.end(), [](const BridgeNotice& notice) {
            return notice.type == QAccessible::DescriptionChanged &&
                   notice.description.contains("Florist Shop");
        });
    })) << "the card did not tell its new caller";
    EXPECT_TRUE(Spoken().empty()) << SpokenList();
}

// While the operator is in a dialog or a menu, an extension that starts ringing is not told: the
// news would cut the reading of what she has open. Once she is back, the next ringing is.
TEST_F(SpokenNews, ARingingExtensionIsNotToldOverAnOpenDialogOrMenu) {
    StartExchange();
    StartConsole({"201", "202", "203", "204"});
    SignIn();
    // A call rings at extension; the card takes it whether or not it is told.
    const auto rings = [&](const std::string& extension, const std::string& caller) {
        RingAt(extension, "\"" + caller + "\" <sip:0698765432@127.0.0.1>", caller);
    };
    QMessageBox box(QMessageBox::Question, "Halyx Console", "Delete?",
                    QMessageBox::Yes | QMessageBox::No, &Frame());
    box.setWindowModality(Qt::ApplicationModal);
    QMenu menu(&Frame());
    menu.addAction("Call");
    struct Open {
        const char* what;
        QWidget* window;
        std::function<void()> open;
        const char* hidden;  // the extension that rings while it is open
        const char* told;    // the one that rings after
    };
    const Open opens[] = {
        {"a question box", &box, [&] { box.show(); }, "201", "202"},
        {"a menu", &menu, [&] { menu.popup(Frame().geometry().center()); }, "203", "204"},
    };
    for (const Open& row : opens) {
        SCOPED_TRACE(row.what);
        row.open();
        ASSERT_TRUE(ProcessUntil([&] {
            return QApplication::activeModalWidget() == row.window ||
                   QApplication::activePopupWidget() == row.window;
        }));
        heard.clear();
        rings(row.hidden, std::string("Caller at ") + row.hidden);
        const std::vector<QString> spoken = Spoken();
        EXPECT_TRUE(std::none_of(spoken.begin(), spoken.end(), [&](const QString& words) {
            return words.contains(QString("Caller at ") + row.hidden);
        })) << SpokenList();
        row.window->close();
        ASSERT_TRUE(ProcessUntil([] {
            return QApplication::activeModalWidget() == nullptr &&
                   QApplication::activePopupWidget() == nullptr;
        }));
        heard.clear();
        rings(row.told, std::string("Caller at ") + row.told);
        EXPECT_TRUE(SpeaksWithin({row.told, "Ringing", QString("Caller at ") + row.told}))
            << SpokenList();
    }
}

// A call the operator places to a watched extension rings its card with her as the party: the
// phone pane tells that call, and the card's ringing is no news of its own; another caller's
// ringing at a watched extension is.
TEST_F(SpokenNews, ACallShePlacesToAWatchedExtensionIsNotToldByItsCard) {
    StartExchange(LegsAsTheExchangeRunsThem());
    StartConsole({"201", "202"});
    SignIn();
    OwnPresence("Online");
    ASSERT_TRUE(ProcessUntil([&] { return !DialerButton(DialerId::kDnd).IsDisabled(); }));
    ShowAndActivate(Frame());
    Dialer().setFocus();
    TypeDigits("201");
    Press(Qt::Key_Return);
    ASSERT_FALSE(PlacedCall("tel:201").empty());
    struct Ringing {
        const char* extension;
        const char* remote;
        const char* party;  // as the card then shows it
        bool told;
    };
    const Ringing rings[] = {{"201", "\"Operator\" <sip:200@127.0.0.1>", "Operator", false},
                             {"202", "\"Florist\" <sip:0698765432@127.0.0.1>", "Florist", true}};
    for (const Ringing& ring : rings) {
        SCOPED_TRACE(ring.party);
        heard.clear();
        RingAt(ring.extension, ring.remote, ring.party);
        QCoreApplication::processEvents();
        const std::vector<QString> spoken = Spoken();
        const bool told = std::any_of(spoken.begin(), spoken.end(), [&](const QString& words) {
            return words.startsWith(QString::fromUtf8(ring.extension)) &&
                   words.contains(QString::fromUtf8(ring.party));
        });
        EXPECT_EQ(told, ring.told) << SpokenList();
    }
}

// The operator's own extension is a card too (the exchange's list names it "Operator"), but her
// own calls are the phone pane's to tell: her card ringing is no notice of its own, and the call
// is heard once, from the phone pane.
TEST_F(SpokenNews, TheOwnCardRingingIsHeardFromThePhonePaneAlone) {
    StartExchange();
    StartConsole({"201"});
    SignIn();
    const std::string own = std::to_string(kOperator);
    ASSERT_TRUE(ProcessUntil([&] {
        const WatchedPhone* phone = Phone(own);
        return phone != nullptr && phone->dialogSubscribed != 0;
    })) << "the own phone's dialogs were never granted";
    const std::optional<RecordedDocument> dialogs = WaitSubscription(3, own);
    ASSERT_TRUE(dialogs.has_value());
    CHalyxCard* card = nullptr;
    for (CHalyxCard* shown : WatchView().findChildren<CHalyxCard*>()) {
        if (shown->IsOwnCard()) {
            card = shown;
        }
    }
    ASSERT_NE(card, nullptr) << "the operator's own extension has no card";
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
    ASSERT_NE(face, nullptr);
    ASSERT_TRUE(face->text(QAccessible::Name).contains("Operator"))
        << face->text(QAccessible::Name).toStdString();

    // A call from the florist rings the operator's telephone, as in the phone pane's test of it.
    json florist = FloristRingsAt202();
    florist["DlgState"] = 2;
    florist["CallState"] = 0;
    florist["CallGUID"] = "florist-5001";
    florist["Local"] = "sip:200@127.0.0.1";
    heard.clear();
    ASSERT_TRUE(exchange.Notify(kCallService + "dlgarrived",
                                json::array({dialogs->id, json::array({florist})}),
                                OnLinkOf(dialogs)));
    ASSERT_TRUE(ProcessUntil([&] {
        const WatchedPhone* phone = Phone(own);
        return phone != nullptr && GetCardCallState(*phone).background == kPhoneRing &&
               face->text(QAccessible::Description).contains("Florist");
    })) << "the own card never showed the call ringing";
    ASSERT_TRUE(SpeaksWithin({"Florist"})) << SpokenList();
    QCoreApplication::processEvents();
    const QString cardName = face->text(QAccessible::Name);
    int fromThePane = 0;
    for (const BridgeNotice& notice : heard) {
        if (notice.type != QAccessible::ObjectShow || notice.role != QAccessible::Notification) {
            continue;
        }
        // The card's notice would speak the card by its name, then what it shows.
        EXPECT_NE(notice.name.toStdString(), cardName.toStdString())
            << "the card told its ringing: " << notice.description.toStdString();
        fromThePane += notice.name.contains("Florist") || notice.description.contains("Florist");
    }
    EXPECT_EQ(fromThePane, 1) << "the call was not heard once:" << SpokenList();
}

// The wizard in the console's language: what a reader hears of it, page by page.
struct WizardWords {
    Language language;
    const char* secure;
    const char* available;
    // What a notice says of a row's new tick: watched, not watched.
    const char* watched;
    const char* notWatched;
    // Among the summary's words, the count of the extensions ticked (202 alone): the operator's
    // own phone, kept in the watched list, is not among them.
    std::vector<const char*> summary;
    std::vector<QString> pages;
};
// The page a reader names as the focus enters it: the nearest group around what has the focus.
// A reader asks the focused control's parents when Qt tells it of the focus, which the offscreen
// platform, having no bridge, never does: the test asks them itself.
std::string GroupOfFocus() {
    for (QAccessibleInterface* face =
             QAccessible::queryAccessibleInterface(QApplication::focusWidget());
         face != nullptr; face = face->parent()) {
        if (face->role() == QAccessible::Grouping) {
            return face->text(QAccessible::Name).toStdString();
        }
    }
    return "no group around " + (QApplication::focusWidget() != nullptr
                                     ? QApplication::focusWidget()->objectName().toStdString()
                                     : std::string("no focus"));
}

using SpokenWizard = SpokenIn<WizardWords>;

TEST_P(SpokenWizard, TheWizardNamesItsPagesTellsItsTicksAndSpeaksItsResults) {
    const WizardWords& words = GetParam();
    localeName = words.language.locale;
    StartExchange();
    StartConsole();
    SignIn();
    struct PageSeen {
        QAccessible::Role role;
        QString name;
    };
    std::vector<PageSeen> pages;
    std::vector<std::string> entered;
    bool walked = false;
    auto walk = [&](CPropertySheet& sheet) {
        auto page = [&] {
            QAccessibleInterface* face =
                QAccessible::queryAccessibleInterface(sheet.GetActivePage());
            pages.push_back({face->role(), face->text(QAccessible::Name)});
            entered.push_back(GroupOfFocus());
        };
        ASSERT_TRUE(sheet.Start());
        // As its modal run shows it, the window the operator works in.
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &sheet; }));
        page();
        // The first page's list is heard whole as the wizard opens: the directory's settings
        // among what it leads through.
        std::vector<QString> overview;
        for (StringId line : {StringId::kWizardGuides, StringId::kExternalConnectionItem,
                              StringId::kWatchedExtensionItem, StringId::kLdapSettingsItem,
                              StringId::kRoutingRulesItem}) {
            overview.push_back(Resources::String(line));
        }
        EXPECT_TRUE(SpeaksWithin(overview)) << SpokenList();
        // And once: the notice speaks it, not the dialog's own reading too.
        std::vector<QString> opening = Spoken();
        for (const QString& read : DialogReading(sheet)) {
            opening.push_back(read);
        }
        for (const QString& line : overview) {
            EXPECT_EQ(
                std::count_if(opening.begin(), opening.end(),
                              [&](const QString& heardText) { return heardText.contains(line); }),
                1)
                << line.toStdString() << " in" << SpokenList() << "\n and the dialog's own reading";
        }
        heard.clear();
        sheet.PressNext();
        page();
        auto* secure = sheet.findChild<QCheckBox*>("secureConnection");
        ASSERT_NE(secure, nullptr);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(secure)->text(QAccessible::Name),
                  QString::fromUtf8(words.secure));
        sheet.findChild<QLineEdit*>("serverAddress")->setText("127.0.0.1");
        sheet.findChild<QLineEdit*>("serverPort")->setText(QString::number(exchange.Port()));
        sheet.findChild<QLineEdit*>("userName")->setText("200");
        sheet.findChild<QLineEdit*>("password")->setText("secret");
        heard.clear();
        sheet.PressNext();
        page();
        // The extensions page says what to do first in its line, which a reader reads with the
        // page the keyboard enters: once, no notice says it again.
        QCoreApplication::processEvents();
        const QString instruction = Resources::String(StringId::kDownloadExtensionsPrompt);
        std::vector<QString> entering = Spoken();
        for (const QString& read : DialogReading(*sheet.GetActivePage())) {
            entering.push_back(read);
        }
        EXPECT_EQ(std::count_if(entering.begin(), entering.end(),
                                [&](const QString& text) { return text.contains(instruction); }),
                  1)
            << instruction.toStdString() << " in" << SpokenList() << "\n and the page's reading";

        // The download's outcome is spoken while the focus stays where it was.
        auto* download = qobject_cast<CPropPageDownloadWatchExt*>(sheet.GetActivePage());
        ASSERT_NE(download, nullptr);
        heard.clear();
        const int since = exchange.NextIndex();
        download->DownloadButton()->click();
        // The page's own link asks for the extension list; the console's link may subscribe to
        // other news meanwhile.
        std::optional<RecordedDocument> list;
        ASSERT_TRUE(ProcessUntil([&] {
            for (RecordedDocument& doc : exchange.Documents({{"method", "subscribe"}}, since)) {
                if (doc.params.size() > 1 && doc.params[1] == 6) {
                    list = std::move(doc);
                    return true;
                }
            }
            return false;
        })) << "the page never asked for the extension list";
        auto entry = [](const char* ext, const char* name) {
            return json{
                {"Ext", ext}, {"Display", name}, {"SipAddress", ""}, {"Type", 1}, {"Line", 0}};
        };
        ASSERT_TRUE(
            exchange.Notify(kCallService + "extlistarrived",
                            json{list->id, json::array({entry("201", "Ann"), entry("202", "Bob")})},
                            OnLinkOf(list)));
        EXPECT_TRUE(SpeaksWithin({QString::fromUtf8(words.available)}))
            << SpokenList() << "\n status: " << download->StatusText().toStdString();
        ExpectNoticesOutsideDialogs();

        // Its rows can be ticked, and a reader hears the tick Space gives.
        CListCtrl_SortItems& rows = download->List();
        QAccessibleTableInterface* table =
            QAccessible::queryAccessibleInterface(&rows)->tableInterface();
        ASSERT_NE(table, nullptr);
        // The view lays its rows out before a reader can reach them.
        ASSERT_TRUE(ProcessUntil([&] { return table->cellAt(1, 0) != nullptr; }));
        QAccessibleInterface* cell = table->cellAt(1, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->state().checkable);
        const bool was = cell->state().checked;
        heard.clear();
        rows.SetSelectionMark(1);
        QTest::keyClick(&rows, Qt::Key_Space);
        EXPECT_NE(cell->state().checked, was);
        bool told = false;
        for (const BridgeNotice& notice : heard) {
            told = told || (notice.type == QAccessible::StateChanged && notice.checkedChanged &&
                            notice.name.contains("202"));
        }
        EXPECT_TRUE(told) << "no state change of the row";
        // The row's first cell is a tick box to a reader, named by the number alone: a reader
        // tells its state; a notice speaks the row with its new tick.
        const QString tick =
            QString::fromUtf8(cell->state().checked ? words.watched : words.notWatched);
        EXPECT_EQ(cell->text(QAccessible::Name), "202");
        ASSERT_NE(cell->actionInterface(), nullptr);
        EXPECT_EQ(cell->actionInterface()->actionNames(), QStringList{"toggle"});
        EXPECT_TRUE(SpeaksWithin({"202 Bob", "| " + tick})) << SpokenList();
        // Heard as the row and its tick alone: the wizard's title and count of extensions came
        // before every tick.
        ExpectNoticesOutsideDialogs();

        heard.clear();
        sheet.PressNext();
        page();
        heard.clear();
        sheet.PressNext();
        page();
        heard.clear();
        sheet.PressNext();
        page();
        std::vector<QString> summary;
        for (const char* line : words.summary) {
            summary.push_back(QString::fromUtf8(line));
        }
        EXPECT_TRUE(SpeaksWithin(summary)) << SpokenList();
        // Section by section as the page shows them: the directory's lines after its title, and
        // every line ended once.
        for (const QString& spoken : Spoken()) {
            if (!spoken.contains(summary[1])) {
                continue;
            }
            const QString directory = Resources::String(StringId::kLdapSettingsItem) + ". ";
            EXPECT_TRUE(spoken.contains(Resources::String(StringId::kExternalConnectionItem) +
                                        ". " + summary[1]))
                << spoken.toStdString();
            EXPECT_TRUE(spoken.contains(directory)) << spoken.toStdString();
            EXPECT_GT(spoken.lastIndexOf(summary[1].section(QLatin1Char(' '), 0, 0)),
                      spoken.indexOf(directory))
                << "the directory's address is not under its title: " << spoken.toStdString();
            EXPECT_FALSE(spoken.contains("..")) << spoken.toStdString();
        }
        ExpectNoticesOutsideDialogs();
        sheet.PressFinish();
        // The wizard closes once its settings are saved.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.IsSaving(); }, 30000));
        walked = true;
    };
    const SetupDialogs::HookGuard guard(SetupDialogsOf(), [&](QDialog& shown) {
        if (auto* sheet = qobject_cast<CPropertySheet*>(&shown)) {
            walk(*sheet);
            return sheet->result();
        }
        return 0;
    });
    Frame().OnCommand(kCmdSetupWizard);
    ASSERT_TRUE(ProcessUntil([&] { return walked; }));

    // Each page is a group named by the wizard's line for it, and the focus that Next puts in a
    // page's first field enters that group, so a reader names the page: the two connection
    // pages by names of their own.
    ASSERT_EQ(pages.size(), words.pages.size());
    for (size_t i = 0; i < words.pages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[i].role, QAccessible::Grouping);
        EXPECT_EQ(pages[i].name.toStdString(), words.pages[i].toStdString());
    }
    constexpr size_t kExchangePage = 1;
    constexpr size_t kDirectoryPage = 3;
    EXPECT_EQ(entered[kExchangePage], words.pages[kExchangePage].toStdString());
    EXPECT_EQ(entered[kDirectoryPage], words.pages[kDirectoryPage].toStdString());
    EXPECT_NE(words.pages[kExchangePage], words.pages[kDirectoryPage]);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SpokenWizard,
    ::testing::Values(
        WizardWords{
            {"English", "en_US.UTF-8", 1033},
            "Secure Connection",
            "2 extensions are available for watching.",
            "watched",
            "not watched",
            {"Summary", "Address: 127.0.0.1", "User name: 200",
             "Port: ", "Watched extensions count: 1."},
            {"Getting started", "Setup connection to Quorvel IP PBX", "Select extensions to watch",
             "Setup connection to LDAP server", "Configure routing rules", "Summary"}},
        WizardWords{
            {"French", "fr_FR.UTF-8", 1036},
            "Connexion sécurisée",
            "2 postes peuvent être surveillés.",
            "surveillé",
            "non surveillé",
            {"Récapitulatif", "Adresse\u00a0: 127.0.0.1", "Nom d'utilisateur\u00a0: 200",
             "Connexion sécurisée\u00a0: non", "Les règles de routage sont désactivées.",
             "Nombre de postes surveillés\u00a0: 1."},
            {"Pour commencer", "Connexion au central IP Quorvel",
             QString::fromUtf8("Choix des postes à surveiller"), "Connexion au serveur LDAP",
             QString::fromUtf8("Règles de routage"), QString::fromUtf8("Récapitulatif")}},
        WizardWords{{"Spanish", "es_ES.UTF-8", 3082},
                    "Conexión segura",
                    "2 extensiones disponibles para vigilar.",
                    "vigilada",
                    "no vigilada",
                    {"Resumen", "Dirección: 127.0.0.1", "Nombre de usuario: 200",
                     "Puerto: ", "Número de extensiones vigiladas: 1."},
                    {"Primeros pasos", QString::fromUtf8("Conexión con la centralita IP Quorvel"),
                     "Elegir las extensiones que vigilar",
                     QString::fromUtf8("Conexión con el servidor LDAP"), "Reglas de enrutamiento",
                     "Resumen"}}),
    [](const ::testing::TestParamInfo<WizardWords>& info) {
        return std::string(info.param.language.name);
    });

// What a reader calls the controls that show no text of their own, in the console's language.
class SpokenNames : public SpokenNews, public ::testing::WithParamInterface<Language> {};

TEST_P(SpokenNames, ControlsWithoutATextOfTheirOwnAreNamedInTheConsolesLanguage) {
    struct NameCase {
        const char* english;
        const char* french;
        const char* spanish;
    };
    const auto expected = [&](const NameCase& row) {
        const std::string locale = GetParam().locale;
        return QString::fromUtf8(locale.rfind("fr", 0) == 0   ? row.french
                                 : locale.rfind("es", 0) == 0 ? row.spanish
                                                              : row.english);
    };
    localeName = GetParam().locale;
    StartExchange();
    StartConsole();
    SignIn();

    // The dial pad is a window named as its button is.
    OwnPresence("Online");
    ASSERT_TRUE(ProcessUntil([&] { return !DialerButton(DialerId::kDialPad).IsDisabled(); }));
    DialerButton(DialerId::kDialPad).click();
    ASSERT_TRUE(ProcessUntil([&] { return Dialer().DialPad() != nullptr; }));
    QAccessibleInterface* pad = QAccessible::queryAccessibleInterface(Dialer().DialPad());
    EXPECT_EQ(pad->role(), QAccessible::Window);
    EXPECT_EQ(pad->text(QAccessible::Name),
              expected({"Dial pad", "Clavier numérique", "Teclado de marcación"}));

    // A message's alert is called what its title shows.
    const std::optional<RecordedDocument> records = WaitSubscription(2);
    ASSERT_TRUE(records.has_value());
    ASSERT_TRUE(exchange.Notify(kCallService + "imarrived",
                                ArrivedIm("\"Ann\" <sip:201@127.0.0.1>", "Hi", "6001"),
                                OnLinkOf(records)));
    ASSERT_TRUE(ProcessUntil([] { return ShownAlerts().size() == 1; }));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(ShownAlerts().front())
                    ->text(QAccessible::Name)
                    .startsWith(expected({"New message", "Nouveau message", "Mensaje nuevo"})));

    // The lists are called what they are, and a card's calls are told in the same words.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(History().List())->text(QAccessible::Name),
              expected({"Call history", "Historique des appels", "Historial de llamadas"}));
    const std::optional<RecordedDocument> dialogs = WaitSubscription(3, "202");
    ASSERT_TRUE(dialogs.has_value());
    const json ringing = FloristRingsAt202();
    ASSERT_TRUE(exchange.Notify(kCallService + "dlgarrived",
                                json::array({dialogs->id, json::array({ringing})}),
                                OnLinkOf(dialogs)));
    EXPECT_TRUE(SpeaksWithin({"202", expected({"Ringing", "Sonne", "Sonando"}), "Florist"}))
        << SpokenList();

    // The settings sheet's list of pages has a name.
    QString tree;
    const SetupDialogs::HookGuard guard(SetupDialogsOf(), [&](QDialog& shown) {
        if (auto* list = shown.findChild<QTreeWidget*>("pageTree")) {
            tree = QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name);
        }
        return 0;
    });
    Frame().OnCommand(kCmdSettingsSheet);
    EXPECT_EQ(tree,
              expected({"Settings pages", "Pages des paramètres", "Páginas de configuración"}));
}

INSTANTIATE_TEST_SUITE_P(Languages, SpokenNames,
                         ::testing::Values(Language{"English", "en_US.UTF-8", 1033},
                                           Language{"French", "fr_FR.UTF-8", 1036},
                                           Language{"Spanish", "es_ES.UTF-8", 3082}));

// The link's outcome as a reader hears it at start-up: once, in the operator's language, shown
// as a balloon in the tray or, without a tray, on the status line.
struct LinkWords {
    Language language;
    const char* connected;
    bool tray;
};

void PrintTo(const LinkWords& words, std::ostream* out) {
    *out << words.language.name << (words.tray ? " with a tray" : " without a tray");
}

using SpokenLink = SpokenIn<LinkWords>;

TEST_P(SpokenLink, TheConnectionsOutcomeIsHeardOnce) {
    localeName = GetParam().language.locale;
    StartExchange();
    StartConsole();
    RecordingTray tray;
    tray.tray = GetParam().tray;
    Frame().SetTrayHooks(&tray);
    SignIn();
    const QString connected = QString::fromUtf8(GetParam().connected);
    EXPECT_TRUE(SpeaksWithin({connected})) << SpokenList();
    // The registration's news (the cards) come after it; it is not told again with them.
    ASSERT_TRUE(ProcessUntil([&] { return Phone("202") != nullptr; }));
    const std::vector<QString> spoken = Spoken();
    EXPECT_EQ(std::count_if(spoken.begin(), spoken.end(),
                            [&](const QString& words) { return words.startsWith(connected); }),
              1)
        << SpokenList();
    Frame().SetTrayHooks(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SpokenLink,
    ::testing::Values(LinkWords{{"English", "en_US.UTF-8", 1033}, "Connected", true},
                      LinkWords{{"French", "fr_FR.UTF-8", 1036}, "Connecté", true},
                      LinkWords{{"Spanish", "es_ES.UTF-8", 3082}, "Conectado", true},
                      LinkWords{{"English", "en_US.UTF-8", 1033}, "Connected", false},
                      LinkWords{{"French", "fr_FR.UTF-8", 1036}, "Connecté", false}),
    [](const ::testing::TestParamInfo<LinkWords>& info) {
        return std::string(info.param.language.name) + (info.param.tray ? "Tray" : "NoTray");
    });

// What a reader hears of the console in the operator's language: a call's progress with its
// party and how it ended, the panes' titles, the labels of a record's lines, and a question
// read whole as its box opens.
struct HeardWords {
    Language language;
    const char* calling;
    // Which way a ringing call goes.
    const char* outgoing;
    const char* incoming;
    const char* established;
    const char* ended;
    const char* ringing;
    // The steps in which the console rings the operator's own telephone: shown, not spoken.
    std::vector<const char*> ownTelephone;
    const char* historyPane;
    const char* voiceMailPane;
    std::vector<const char*> recordLabels;
    const char* question;
};
using HeardInLanguage = SpokenIn<HeardWords>;

TEST_P(HeardInLanguage, CallsPanesRecordsAndQuestionsAreHeardInTheOperatorsLanguage) {
    const HeardWords& words = GetParam();
    localeName = words.language.locale;
    StartExchange(LegsAsTheExchangeRunsThem());
    StartConsole({"201", "202"});
    SignIn();
    OwnPresence("Online");
    ASSERT_TRUE(ProcessUntil([&] { return !DialerButton(DialerId::kDnd).IsDisabled(); }));

    // A call placed and ended by the party.
    Dialer().SetPhoneNumber("201", "", NumberMode::kServiceKey);
    heard.clear();
    DialerButton(DialerId::kCall).click();
    PlacedCall("tel:201");
    EXPECT_TRUE(SpeaksWithin({QString::fromUtf8(words.calling) + " Ext 201. 201"})) << SpokenList();
    EXPECT_TRUE(SpeaksWithin({QString::fromUtf8(words.outgoing) + ". " +
                              QString::fromUtf8(words.ringing) + " Ext 201. 201"}))
        << SpokenList();
    EXPECT_TRUE(SpeaksWithin({QString::fromUtf8(words.established) + ". Ext 201. 201"}))
        << SpokenList();
    // Each step of her call is heard once, and the console's ringing of her own telephone not
    // at all.
    const std::vector<QString> progress = Spoken();
    EXPECT_EQ(std::count_if(progress.begin(), progress.end(),
                            [&](const QString& spoken) {
                                return spoken.startsWith(QString::fromUtf8(words.calling));
                            }),
              1)
        << SpokenList();
    for (const char* step : words.ownTelephone) {
        for (const QString& spoken : progress) {
            EXPECT_FALSE(spoken.contains(QString::fromUtf8(step))) << SpokenList();
        }
    }
    const std::optional<RecordedDocument> placed = Placement("tel:201");
    ASSERT_TRUE(placed.has_value());
    heard.clear();
    ASSERT_TRUE(exchange.Notify(kCallService + "callstatechanged", json::array({placed->id, 3, 0}),
                                OnLinkOf(placed)));
    ASSERT_TRUE(ProcessUntil([&] { return CallCount() == 0; }));
    EXPECT_TRUE(SpeaksWithin({QString::fromUtf8(words.ended)})) << SpokenList();

    // A call that rings the operator's telephone is heard as coming in.
    const std::optional<RecordedDocument> own = WaitSubscription(3, "200");
    ASSERT_TRUE(own.has_value());
    json florist = FloristRingsAt202();
    florist["DlgState"] = 2;
    florist["CallState"] = 0;
    florist["CallGUID"] = "florist-5001";
    florist["Local"] = "sip:200@127.0.0.1";
    heard.clear();
    ASSERT_TRUE(exchange.Notify(kCallService + "dlgarrived",
                                json::array({own->id, json::array({florist})}), OnLinkOf(own)));
    EXPECT_TRUE(SpeaksWithin({QString::fromUtf8(words.incoming) + ". " +
                              QString::fromUtf8(words.ringing) + " Florist. 0698765432"}))
        << SpokenList();

    // The panes are called by their titles.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&History())->text(QAccessible::Name),
              QString::fromUtf8(words.historyPane));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&VoiceMail())->text(QAccessible::Name),
              QString::fromUtf8(words.voiceMailPane));

    // A voice message's row is described by the lines its pop-up shows, under their labels.
    CVoiceMailList& list = ListOneVoiceMessage();
    ASSERT_EQ(list.Rows().size(), 1u);
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(&list)->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->cellAt(0, 0), nullptr);
    const QString row = table->cellAt(0, 0)->text(QAccessible::Description);
    for (const char* label : words.recordLabels) {
        EXPECT_TRUE(row.contains(QString::fromUtf8(label))) << label << " in " << row.toStdString();
    }

    // Deleting it asks first: the box opens as an alert a reader reads whole, the question and
    // the message it names, not only its title and the button with the focus.
    const Rect mark = list.MailRows().Find(7)->rect;
    QTest::mouseClick(&list, Qt::LeftButton, {},
                      QPoint(mark.right - 5, (mark.top + mark.bottom) / 2));
    ASSERT_TRUE(list.Timers().IsRunning(CVoiceMailList::kTimerConfirm));
    QAccessible::Role role = QAccessible::NoRole;
    QString title;
    QString described;
    QString labels;
    auto* watch = new QTimer(&Frame());
    watch->setInterval(10);
    QObject::connect(watch, &QTimer::timeout, watch, [&, watch] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
        role = face->role();
        title = face->text(QAccessible::Name);
        described = face->text(QAccessible::Description);
        labels = QuestionLabels(face);
        watch->stop();
        watch->deleteLater();
        box->button(QMessageBox::No)->click();
    });
    watch->start();
    list.OnTimer(CVoiceMailList::kTimerConfirm);
    EXPECT_EQ(role, QAccessible::AlertMessage);
    EXPECT_FALSE(title.isEmpty());
    EXPECT_TRUE(labels.startsWith(QString::fromUtf8(words.question))) << labels.toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Ann 201"))) << labels.toStdString();
    // Said once: a description that repeated the labels was spoken after them.
    EXPECT_FALSE(described.contains(QString::fromUtf8(words.question))) << described.toStdString();
    EXPECT_EQ(list.Rows().size(), 1u) << "No keeps the message";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, HeardInLanguage,
    ::testing::Values(
        HeardWords{{"English", "en_US.UTF-8", 1033},
                   "Calling...",
                   "Outgoing call",
                   "Incoming call",
                   "Call established",
                   "Call ended. Ext 201. 201. Status: Online",
                   "Ringing...",
                   {"Calling to local phone", "Waiting for local pickup", "Confirmed locally"},
                   "History",
                   "VoiceMail",
                   {"Type:", "Status:", "Caller:", "Date/Time:", "Duration:"},
                   "Do you want to delete"},
        HeardWords{
            {"French", "fr_FR.UTF-8", 1036},
            "Appel en cours...",
            "Appel sortant",
            "Appel entrant",
            "Appel établi",
            "Appel terminé. Ext 201. 201. Statut\u00a0: En ligne",
            "Sonnerie...",
            {"Appel du téléphone local", "En attente du décroché local", "Confirmé localement"},
            "Historique",
            "Messagerie vocale",
            {"Type\u00a0:", "État\u00a0:", "Appelant\u00a0:", "Date/Heure\u00a0:", "Durée\u00a0:"},
            "Voulez-vous supprimer"}),
    [](const ::testing::TestParamInfo<HeardWords>& info) {
        return std::string(info.param.language.name);
    });

// A call parked on an orbit is spoken with the orbit wherever the focus is, once, and the orbit's
// card says it waits there, in the operator's language.
struct ParkWords {
    Language language;
    const char* parkedOn;
    // The card's calls: how they stand, and with whom.
    const char* waiting;
};
class SpokenPark : public SpokenIn<ParkWords> {
protected:
    // The console in the operator's language, signed in with the orbit 229 watched; the orbit's
    // dialog subscription.
    std::optional<RecordedDocument> SignInWatchingTheOrbit() {
        localeName = GetParam().language.locale;
        StartExchange();
        StartConsole({"201", "229"});
        SignIn({{"229", kExtCallPark}});
        return WaitSubscription(3, "229");
    }
    // The orbit holds the courier's call, which has waited there for seconds.
    bool CourierWaits(const RecordedDocument& dialogs, const std::string& callId, int seconds) {
        return OrbitDialog(dialogs, callId, "\"Courier\" <sip:0611223344@127.0.0.1>", seconds, 4);
    }
    // The dialog of a call on the orbit in that state (4 waiting there, 3 gone).
    bool OrbitDialog(const RecordedDocument& dialogs, const std::string& callId,
                     const std::string& remote, int seconds, int state) {
        const json call = {{"CallID", callId},  {"CallType", 0},
                           {"DlgState", state}, {"Dir", 0},
                           {"CallState", 1},    {"Dur", seconds},
                           {"Remote", remote},  {"Local", "sip:229@127.0.0.1"}};
        SendOptions options;
        options.link = dialogs.link;
        return exchange.Notify(kCallService + "dlgarrived",
                               json::array({dialogs.id, json::array({call})}), options);
    }
    // How many times a reader was told of a call parked on the orbit, and of the party's.
    long ToldParked(const QString& party = QString()) const {
        const std::vector<QString> spoken = Spoken();
        return std::count_if(spoken.begin(), spoken.end(), [&](const QString& notice) {
            return notice.startsWith(QString::fromUtf8(GetParam().parkedOn)) &&
                   notice.contains(party);
        });
    }
};

TEST_P(SpokenPark, ACallParkedOnAnOrbitIsSpokenWithTheOrbitAndWaitsThere) {
    const ParkWords& words = GetParam();
    const std::optional<RecordedDocument> dialogs = SignInWatchingTheOrbit();
    ASSERT_TRUE(dialogs.has_value());
    heard.clear();
    ASSERT_TRUE(CourierWaits(*dialogs, "5002", 0));
    EXPECT_TRUE(SpeaksWithin({QString::fromUtf8(words.parkedOn) + " | Courier 0611223344"}))
        << SpokenList();
    WatchedPhone* orbit = Phone("229");
    ASSERT_NE(orbit, nullptr);
    const QString described =
        QAccessible::queryAccessibleInterface(WatchView().List().FindCard(*orbit))
            ->text(QAccessible::Description);
    EXPECT_TRUE(described.contains(QString::fromUtf8(words.waiting))) << described.toStdString();

    QCoreApplication::processEvents();
    EXPECT_EQ(ToldParked(), 1) << SpokenList();
}

// A call the orbit held before the console signed in (the exchange says it has waited for a while)
// is the orbit's state: the card shows it, and nothing is spoken.
TEST_P(SpokenPark, ACallParkedBeforeTheSignInIsNoNews) {
    const ParkWords& words = GetParam();
    const std::optional<RecordedDocument> dialogs = SignInWatchingTheOrbit();
    ASSERT_TRUE(dialogs.has_value());
    heard.clear();
    // The exchange tells the orbit's state at the subscription and may tell it again.
    for (int list = 0; list < 2; ++list) {
        ASSERT_TRUE(CourierWaits(*dialogs, "5003", 95));
    }
    WatchedPhone* orbit = Phone("229");
    ASSERT_NE(orbit, nullptr);
    QString described;
    ASSERT_TRUE(ProcessUntil([&] {
        described = QAccessible::queryAccessibleInterface(WatchView().List().FindCard(*orbit))
                        ->text(QAccessible::Description);
        return described.contains(QString::fromUtf8(words.waiting)) &&
               described.contains("Courier");
    })) << described.toStdString();
    QCoreApplication::processEvents();
    for (const QString& spoken : Spoken()) {
        EXPECT_FALSE(spoken.contains("Courier") ||
                     spoken.contains(QString::fromUtf8(words.parkedOn)))
            << SpokenList();
    }
}

// A second call parked on an orbit that still holds one is news when it arrives, with its party;
// the first one's leaving is not, though the second now stands first on the card.
TEST_P(SpokenPark, EachCallParkedOnAnOrbitIsToldWhenItArrivesAndNoneWhenOneLeaves) {
    const ParkWords& words = GetParam();
    const std::optional<RecordedDocument> dialogs = SignInWatchingTheOrbit();
    ASSERT_TRUE(dialogs.has_value());
    heard.clear();
    ASSERT_TRUE(CourierWaits(*dialogs, "5002", 0));
    ASSERT_TRUE(SpeaksWithin({QString::fromUtf8(words.parkedOn) + " | Courier 0611223344"}))
        << SpokenList();
    ASSERT_TRUE(OrbitDialog(*dialogs, "5004", "\"Florist\" <sip:0698765432@127.0.0.1>", 0, 4));
    EXPECT_TRUE(SpeaksWithin({QString::fromUtf8(words.parkedOn) + " | Florist 0698765432"}))
        << SpokenList();

    // The courier is taken: the florist waits on alone.
    ASSERT_TRUE(OrbitDialog(*dialogs, "5002", "\"Courier\" <sip:0611223344@127.0.0.1>", 0, 3));
    WatchedPhone* orbit = Phone("229");
    ASSERT_NE(orbit, nullptr);
    ASSERT_TRUE(ProcessUntil([&] { return orbit->calls.size() == 1; }));
    QCoreApplication::processEvents();
    const QString described =
        QAccessible::queryAccessibleInterface(WatchView().List().FindCard(*orbit))
            ->text(QAccessible::Description);
    EXPECT_TRUE(described.contains(QString::fromUtf8(words.waiting).replace("Courier", "Florist")))
        << described.toStdString();
    EXPECT_EQ(ToldParked("Courier"), 1) << SpokenList();
    EXPECT_EQ(ToldParked("Florist"), 1) << SpokenList();
    EXPECT_EQ(ToldParked(), 2) << SpokenList();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SpokenPark,
    ::testing::Values(
        ParkWords{{"English", "en_US.UTF-8", 1033}, "Parked on 229", "Parked: Courier"},
        ParkWords{{"French", "fr_FR.UTF-8", 1036}, "Parqué sur 229", "Parqué\u00a0: Courier"}),
    [](const ::testing::TestParamInfo<ParkWords>& info) {
        return std::string(info.param.language.name);
    });

// The phone pane as the keyboard comes into it (F6) and as a call it places takes the keyboard
// from its number box (F2): a reader hears the pane's status once, in every language, from the
// pane's notice or from its own reading of the pane as the focus lands on it, never both.
struct PaneEntryWords {
    Language language;
    const char* status;
    const char* calling;
};

class SpokenPaneEntry : public SpokenIn<PaneEntryWords> {
protected:
    void SetUp() override {
        SpokenNews::SetUp();
        // A reader reads the pane's loose lines as the focus lands on the pane itself.
        watch_ =
            QObject::connect(qApp, &QApplication::focusChanged, [this](QWidget*, QWidget* now) {
                if (now != nullptr && now == dialer_) {
                    for (const QString& read : DialogReading(*dialer_)) {
                        readOnFocus.push_back(read);
                    }
                }
            });
    }
    void TearDown() override {
        QObject::disconnect(watch_);
        SpokenNews::TearDown();
    }
    int HeardOnEntry(const QString& text) const {
        std::vector<QString> all = Spoken();
        all.insert(all.end(), readOnFocus.begin(), readOnFocus.end());
        return static_cast<int>(std::count_if(
            all.begin(), all.end(), [&](const QString& said) { return said.contains(text); }));
    }
    std::string AllHeard() const {
        std::string list = SpokenList();
        for (const QString& read : readOnFocus) {
            list += "\n  (read) " + read.toStdString();
        }
        return list;
    }
    void Listen() {
        heard.clear();
        readOnFocus.clear();
    }
    static void Press(Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nothing holds the keyboard";
        QTest::keyClick(focus, key);
    }

    QPointer<CHalyxDialer> dialer_;
    std::vector<QString> readOnFocus;

private:
    QMetaObject::Connection watch_;
};

TEST_P(SpokenPaneEntry, ThePanesStatusIsHeardOnceAsTheKeyboardComesIn) {
    const PaneEntryWords& words = GetParam();
    localeName = words.language.locale;
    StartExchange(LegsAsTheExchangeRunsThem());
    StartConsole({"201"});
    SignIn();
    OwnPresence("Online");
    ASSERT_TRUE(ProcessUntil([&] { return !DialerButton(DialerId::kDnd).IsDisabled(); }));
    const QString status = QString::fromUtf8(words.status);
    ASSERT_TRUE(ProcessUntil([&] { return Status() == status.toStdString(); })) << Status();
    dialer_ = &Dialer();
    Frame().activateWindow();
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
    History().List()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(ProcessUntil([&] { return History().List()->hasFocus(); }));
    QCoreApplication::processEvents();

    // F6 from pane to pane until the keyboard is in the phone pane.
    auto inPane = [&] {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && (focus == dialer_ || dialer_->isAncestorOf(focus));
    };
    for (int step = 0; step < 8 && !inPane(); ++step) {
        Listen();
        Press(Qt::Key_F6);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(inPane());
    EXPECT_TRUE(ProcessUntil([&] { return HeardOnEntry(status) >= 1; })) << AllHeard();
    QCoreApplication::processEvents();
    EXPECT_EQ(HeardOnEntry(status), 1) << AllHeard();

    // A call dialled from the box: the keyboard goes to the pane as the box hides, and the
    // call's progress is heard once.
    ASSERT_EQ(Dialer().SetPhoneNumber("201", "", NumberMode::kServiceKey), 1);
    auto* box = Dialer().findChild<CAddressTextBox*>("dialerAddress");
    ASSERT_TRUE(ProcessUntil([&] { return box->isVisible(); }));
    box->Inner()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(ProcessUntil([&] { return box->Inner()->hasFocus(); }));
    QCoreApplication::processEvents();
    Listen();
    Press(Qt::Key_F2);
    PlacedCall("tel:201");
    const QString calling = QString::fromUtf8(words.calling);
    EXPECT_TRUE(ProcessUntil([&] { return HeardOnEntry(calling) >= 1; })) << AllHeard();
    QCoreApplication::processEvents();
    EXPECT_EQ(HeardOnEntry(calling), 1) << AllHeard();
}

INSTANTIATE_TEST_SUITE_P(Languages, SpokenPaneEntry,
                         ::testing::Values(PaneEntryWords{{"English", "en_US.UTF-8", 1033},
                                                          "Status: Online",
                                                          "Calling..."},
                                           PaneEntryWords{{"French", "fr_FR.UTF-8", 1036},
                                                          "Statut\u00a0: En ligne",
                                                          "Appel en cours..."}),
                         [](const ::testing::TestParamInfo<PaneEntryWords>& info) {
                             return std::string(info.param.language.name);
                         });

// With four panes open, the console's menu still offers the closed ones, so that the keyboard
// and a reader reach them; one chosen stays closed and the console says why, in the operator's
// language.
class SpokenPanesFull : public SpokenNews, public ::testing::WithParamInterface<Language> {};

TEST_P(SpokenPanesFull, AClosedPaneIsOfferedAndChosenSaysWhyItStaysClosed) {
    localeName = GetParam().locale;
    StartExchange();
    StartConsole();
    SignIn();
    for (int kind : {kPaneHistory, kPaneVoicemail, kPaneSendIm, kPanePhone}) {
        Frame().ShowPane(kind, true);
    }
    ASSERT_EQ(Frame().CountOpenPanes(), 4);
    std::vector<MenuItemModel> panes;
    for (const MenuItemModel& item : Frame().FrameMenu(false)) {
        if (item.text == QString::fromStdString(strings::Load(StringId::kPanes))) {
            panes = item.submenu;
        }
    }
    ASSERT_FALSE(panes.empty()) << "no panes in the console's menu";
    const QString contacts = QString::fromStdString(strings::Load(StringId::kContactsHover));
    bool offered = false;
    for (const MenuItemModel& item : panes) {
        SCOPED_TRACE(item.text.toStdString());
        EXPECT_TRUE(item.enabled);
        offered = offered || (item.id == kCmdPaneFirst + kPaneContacts && item.text == contacts);
    }
    EXPECT_TRUE(offered);

    // The menu as the keyboard opens it: a reader hears of each pane whether it is open, a
    // closed one in words rather than as its bare name: a reader speaks the state of a menu entry
    // only while it is checked.
    Frame().activateWindow();
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
    struct HeardPane {
        int kind;
        QString label;
        QString name;
        bool checkable;
        bool checked;
    };
    std::vector<HeardPane> heardPanes;
    bool looked = false;
    QTimer::singleShot(0, &Frame(), [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions()) {
                if (action->menu() == nullptr ||
                    action->text() != QString::fromStdString(strings::Load(StringId::kPanes))) {
                    continue;
                }
                QAccessibleInterface* sub = QAccessible::queryAccessibleInterface(action->menu());
                const QList<QAction*> entries = action->menu()->actions();
                for (int i = 0; i < entries.size(); ++i) {
                    QAccessibleInterface* entry = sub->child(i);
                    heardPanes.push_back({entries[i]->data().toInt() - kCmdPaneFirst,
                                          entries[i]->text(), entry->text(QAccessible::Name),
                                          entry->state().checkable != 0,
                                          entry->state().checked != 0});
                }
            }
            QTest::keyClick(menu, Qt::Key_Escape);
        }
        looked = true;
    });
    QWidget* keyboard = QApplication::focusWidget();
    QTest::keyClick(keyboard != nullptr ? keyboard : &Frame(), Qt::Key_F10);
    ASSERT_TRUE(ProcessUntil([&] { return looked; }));
    ASSERT_EQ(heardPanes.size(), panes.size());
    for (const HeardPane& pane : heardPanes) {
        SCOPED_TRACE(pane.name.toStdString());
        EXPECT_TRUE(pane.checkable);
        const int kind = pane.kind;
        const bool open = kind == kPaneHistory || kind == kPaneVoicemail || kind == kPaneSendIm ||
                          kind == kPanePhone;
        EXPECT_EQ(pane.checked, open);
        const bool french = GetParam().id == 1036;
        const char* state =
            open ? (french ? "volet ouvert" : "open") : (french ? "volet fermé" : "closed");
        EXPECT_EQ(pane.name, pane.label + ", " + QString::fromUtf8(state));
    }

    heard.clear();
    Frame().OnCommand(kCmdPaneFirst + kPaneContacts);
    EXPECT_TRUE(SpeaksWithin(
        {QString::fromStdString(strings::Load(StringId::kPanesFull, {contacts.toStdString()}))}))
        << SpokenList();
    EXPECT_EQ(Frame().CountOpenPanes(), 4);
    EXPECT_TRUE(strings::Has(StringId::kPanesFull, GetParam().id));
}

INSTANTIATE_TEST_SUITE_P(Languages, SpokenPanesFull,
                         ::testing::Values(Language{"English", "en_US.UTF-8", 1033},
                                           Language{"French", "fr_FR.UTF-8", 1036}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.name);
                         });

// The settings' add dialog in the console's language, what a reader hears of a tick in it, and
// the one name the watched extensions go by.
struct AddDialogWords {
    Language language;
    const char* title;
    const char* prompt;
    std::vector<const char*> buttons;
    const char* type;
    // What a row's tick says: watched.
    const char* watched;
};
using SpokenAddDialog = SpokenIn<AddDialogWords>;

TEST_P(SpokenAddDialog, TheAddDialogIsInTheOperatorsLanguageAndATickIsHeardAsItsRowAlone) {
    const AddDialogWords& words = GetParam();
    localeName = words.language.locale;
    StartExchange();
    StartConsole();
    SignIn();
    HUDExtension offered;
    offered.extension = "218";
    offered.name = "Ext 218";
    offered.type = 1;
    app->GetProfile()->GetConfig()->GetHudConfig().hudExtensions.push_back(offered);

    QString watchedPageLine;
    bool ticked = false;
    const auto add = [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), words.title);
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            labels.push_back(label->text());
        }
        EXPECT_TRUE(labels.contains(QString::fromUtf8(words.prompt)))
            << labels.join(" | ").toStdString();
        QStringList buttons;
        for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
            buttons.push_back(button->text());
        }
        QStringList expected;
        for (const char* text : words.buttons) {
            expected.push_back(QString::fromUtf8(text));
        }
        EXPECT_EQ(buttons, expected);
        auto* list = dialog.findChild<CListCtrl_SortItems*>("extensionList");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->headerItem()->text(2).toStdString(), words.type);
        ASSERT_EQ(list->RowCount(), 1);

        // A tick by Space is heard as the row and its tick, from no dialog: a notice inside the
        // settings came after their title and lines.
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &dialog; }));
        list->setFocus();
        list->SetSelectionMark(0);
        heard.clear();
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_TRUE(list->GetCheck(0));
        EXPECT_TRUE(SpeaksWithin({"218 Ext 218 | " + QString::fromUtf8(words.watched)}))
            << SpokenList();
        ExpectNoticesOutsideDialogs();
        ticked = true;
        QTest::keyClick(list, Qt::Key_Escape);
    };
    OnSettingsPage("watchedPage", add, [&](CPropertySheet& sheet) {
        watchedPageLine = sheet.GetActivePage()->Caption();
        auto* addButton = sheet.findChild<QPushButton*>("addWatched");
        EXPECT_TRUE(addButton != nullptr && addButton->isEnabled());
        if (addButton != nullptr) {
            addButton->click();
        }
    });
    EXPECT_TRUE(ticked);

    // The settings' page and the cards' list call the watched extensions by the same words.
    const QString cards =
        QAccessible::queryAccessibleInterface(&WatchView().List())->text(QAccessible::Name);
    EXPECT_EQ(cards.toLower().toStdString(), watchedPageLine.toLower().toStdString());
}

// A row with a tick box says what it is to a reader that asks: its first cell can be checked, and
// offers the toggle a reader looks for on a cell to tell it as a tick box, which ticks the row as
// Space does; the watched list's rows, without boxes, are plain rows.
TEST_P(SpokenAddDialog, ATickRowSaysItCanBeCheckedAndAReadersToggleTicksIt) {
    StartSignedIn(GetParam().language);
    HUDExtension offered;
    offered.extension = "218";
    offered.name = "Ext 218";
    offered.type = 1;
    app->GetProfile()->GetConfig()->GetHudConfig().hudExtensions.push_back(offered);
    const auto cellAt = [&](CListCtrl_SortItems& list, int row, int column) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&list);
        QAccessibleTableInterface* table = face != nullptr ? face->tableInterface() : nullptr;
        return table != nullptr ? table->cellAt(row, column) : nullptr;
    };
    bool looked = false;
    const auto add = [&](QDialog& dialog) {
        ShowAndActivate(dialog);
        auto* list = dialog.findChild<CListCtrl_SortItems*>("extensionList");
        auto* addButton = dialog.findChild<QPushButton*>("add");
        if (list == nullptr || addButton == nullptr) {
            ADD_FAILURE() << "no list or Add";
            return;
        }
        ProcessUntil([&] { return cellAt(*list, 0, 0) != nullptr; });
        QAccessibleInterface* tick = cellAt(*list, 0, 0);
        QAccessibleInterface* name = cellAt(*list, 0, 1);
        if (tick == nullptr || name == nullptr) {
            ADD_FAILURE() << "no cells";
            return;
        }
        EXPECT_TRUE(tick->state().checkable);
        EXPECT_FALSE(tick->state().checked);
        QAccessibleActionInterface* action = tick->actionInterface();
        EXPECT_NE(action, nullptr);
        EXPECT_FALSE(name->state().checkable);
        EXPECT_EQ(name->actionInterface(), nullptr);
        EXPECT_EQ(name->text(QAccessible::Name), "Ext 218");
        if (action != nullptr) {
            EXPECT_EQ(action->actionNames(), QStringList{"toggle"});
            heard.clear();
            action->doAction("toggle");
            EXPECT_TRUE(list->GetCheck(0));
            EXPECT_TRUE(tick->state().checked);
            EXPECT_TRUE(addButton->isEnabled()) << "the reader's tick left Add greyed";
            EXPECT_TRUE(SpeaksWithin({"218 Ext 218 | " + QString::fromUtf8(GetParam().watched)}))
                << SpokenList();
        }
        looked = true;
        addButton->click();
    };
    OnSettingsPage("watchedPage", add, [&](CPropertySheet& sheet) {
        auto* addButton = sheet.findChild<QPushButton*>("addWatched");
        auto* watched = sheet.findChild<CListCtrl_SortItems*>("watchedList");
        ASSERT_TRUE(addButton != nullptr && watched != nullptr);
        const int before = watched->RowCount();
        addButton->click();
        EXPECT_EQ(watched->RowCount(), before + 1) << "the ticked row was not added";
        QAccessibleInterface* plain = cellAt(*watched, 0, 0);
        ASSERT_NE(plain, nullptr);
        EXPECT_FALSE(plain->state().checkable);
        EXPECT_EQ(plain->actionInterface(), nullptr);
    });
    EXPECT_TRUE(looked);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SpokenAddDialog,
    ::testing::Values(
        AddDialogWords{{"English", "en_US.UTF-8", 1033},
                       "Add Watched Extensions",
                       "Select extensions to be watched: ",
                       {"&Select all", "&Inverse selection", "&Add", "&Cancel"},
                       "Type",
                       "watched"},
        AddDialogWords{{"French", "fr_FR.UTF-8", 1036},
                       "Ajouter des postes surveillés",
                       "Choisissez les postes à surveiller\u00a0: ",
                       {"&Tout sélectionner", "&Inverser la sélection", "A&jouter", "&Annuler"},
                       "Type",
                       "surveillé"},
        AddDialogWords{{"Spanish", "es_ES.UTF-8", 3082},
                       "Añadir extensiones vigiladas",
                       "Elija las extensiones que vigilar: ",
                       {"&Seleccionar todo", "&Invertir selección", "&Añadir", "&Cancelar"},
                       "Tipo",
                       "vigilada"}),
    [](const ::testing::TestParamInfo<AddDialogWords>& info) {
        return std::string(info.param.language.name);
    });

// What the add dialog added to the watched extensions is told once, back in the settings' list
// that shows it: the one added by its number and name, several by their count and numbers, or
// that none was.
struct WatchedAddedWords {
    Language language;
    const char* one;
    const char* many;
    const char* none;
};
using SpokenWatchedAdded = SpokenIn<WatchedAddedWords>;

TEST_P(SpokenWatchedAdded, WhatTheAddDialogAddedIsToldOnceBackInTheWatchedList) {
    const WatchedAddedWords& words = GetParam();
    localeName = words.language.locale;
    StartExchange();
    StartConsole();
    SignIn();
    for (const auto& [number, name] :
         {std::pair{"213", "Ida James"}, std::pair{"214", "Ed Wu"}, std::pair{"215", "Al Roy"}}) {
        HUDExtension offered;
        offered.extension = number;
        offered.name = name;
        offered.type = 1;
        app->GetProfile()->GetConfig()->GetHudConfig().hudExtensions.push_back(offered);
    }
    struct Round {
        std::vector<std::string> ticked;
        const char* told;
    };
    const Round rounds[] = {{{"213"}, words.one}, {{"214", "215"}, words.many}, {{}, words.none}};
    const Round* round = nullptr;
    int added = 0;
    const auto add = [&](QDialog& dialog) {
        ShowAndActivate(dialog);
        auto* list = dialog.findChild<CListCtrl_SortItems*>("extensionList");
        auto* addButton = dialog.findChild<QPushButton*>("add");
        ASSERT_TRUE(list != nullptr && addButton != nullptr);
        list->setFocus();
        for (int row = 0; row < list->RowCount(); ++row) {
            const std::string number = list->ItemText(row, 0).toStdString();
            if (std::find(round->ticked.begin(), round->ticked.end(), number) !=
                round->ticked.end()) {
                list->SetSelectionMark(row);
                QTest::keyClick(list, Qt::Key_Space);
            }
        }
        if (round->ticked.empty()) {
            // Add stays greyed with nothing ticked; what it does all the same.
            EXPECT_FALSE(addButton->isEnabled());
            dialog.done(0);
            return;
        }
        ASSERT_TRUE(addButton->isEnabled());
        addButton->setFocus();
        QTest::keyClick(addButton, Qt::Key_Space);
    };
    OnSettingsPage("watchedPage", add, [&](CPropertySheet& sheet) {
        auto* addButton = sheet.findChild<QPushButton*>("addWatched");
        auto* watched = sheet.findChild<CListCtrl_SortItems*>("watchedList");
        EXPECT_TRUE(addButton != nullptr && watched != nullptr);
        for (const Round& each : rounds) {
            if (addButton == nullptr || watched == nullptr) {
                break;
            }
            SCOPED_TRACE(each.told);
            round = &each;
            ShowAndActivate(sheet);
            heard.clear();
            addButton->setFocus();
            QTest::keyClick(addButton, Qt::Key_Space);
            const QString told = QString::fromUtf8(each.told);
            EXPECT_TRUE(SpeaksWithin({told})) << SpokenList();
            QCoreApplication::processEvents();
            EXPECT_EQ(SpokenWith(told), 1) << SpokenList();
            ExpectNoticesOutsideDialogs();
            // The window's own keyboard: a dialog that closes leaves no window active here.
            EXPECT_EQ(sheet.focusWidget(), watched);
            ++added;
        }
    });
    EXPECT_EQ(added, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SpokenWatchedAdded,
    ::testing::Values(WatchedAddedWords{{"English", "en_US.UTF-8", 1033},
                                        "213 Ida James added to the watched extensions.",
                                        "2 extensions added: 214, 215.",
                                        "No extension was added."},
                      WatchedAddedWords{{"French", "fr_FR.UTF-8", 1036},
                                        "213 Ida James ajouté aux postes surveillés.",
                                        "2 postes ajoutés\u00a0: 214, 215.",
                                        "Aucun poste n'a été ajouté."},
                      WatchedAddedWords{{"Spanish", "es_ES.UTF-8", 3082},
                                        "213 Ida James añadida a las extensiones vigiladas.",
                                        "2 extensiones añadidas: 214, 215.",
                                        "No se ha añadido ninguna extensión."}),
    [](const ::testing::TestParamInfo<WatchedAddedWords>& info) {
        return std::string(info.param.language.name);
    });

// A pane closed from the console's menu by the keyboard is told closed, in the words of its
// entry there, and the keyboard goes on to the pane F6 goes to from it, which a reader names.
struct PaneClosedWords {
    Language language;
    const char* historyClosed;
    const char* phoneClosed;
};
class SpokenPaneClosed : public SpokenIn<PaneClosedWords> {};

TEST_P(SpokenPaneClosed, APaneClosedFromThePanesMenuIsToldAndTheKeyboardGoesOnToTheNextPane) {
    const PaneClosedWords& words = GetParam();
    localeName = words.language.locale;
    StartExchange();
    StartConsole();
    SignIn();
    for (int kind : {kPaneHistory, kPaneVoicemail, kPanePhone}) {
        Frame().ShowPane(kind, true);
    }
    ShowAndActivate(Frame());
    const struct {
        int kind;
        const char* told;
    } cases[] = {{kPaneHistory, words.historyClosed}, {kPanePhone, words.phoneClosed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        ShowAndActivate(Frame());
        CConsoleWndBase* pane = Frame().FindPaneByIndex(c.kind);
        ASSERT_TRUE(pane != nullptr && pane->isVisible());
        // Where F6 goes from the pane, and back.
        pane->TakeFocus();
        ASSERT_TRUE(ProcessUntil([&] { return AreaWithKeyboard() == pane; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QWidget* next = AreaWithKeyboard();
        ASSERT_TRUE(next != nullptr && next != pane);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
        ASSERT_EQ(AreaWithKeyboard(), pane);

        heard.clear();
        ASSERT_TRUE(ChooseInPanesMenu(c.kind));
        EXPECT_TRUE(ProcessUntil([&] { return !pane->isVisible(); }));
        const QString told = QString::fromUtf8(c.told);
        EXPECT_TRUE(SpeaksWithin({told})) << SpokenList();
        EXPECT_TRUE(ProcessUntil([&] { return AreaWithKeyboard() == next; }))
            << (Frame().focusWidget() != nullptr ? Frame().focusWidget()->objectName().toStdString()
                                                 : std::string("no focus"));
        const std::vector<QString> spoken = Spoken();
        EXPECT_EQ(std::count_if(spoken.begin(), spoken.end(),
                                [&](const QString& words) { return words.contains(told); }),
                  1)
            << SpokenList();
        Frame().ShowPane(c.kind, true);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SpokenPaneClosed,
                         ::testing::Values(PaneClosedWords{{"English", "en_US.UTF-8", 1033},
                                                           "History closed.",
                                                           "Phone Control closed."},
                                           PaneClosedWords{{"French", "fr_FR.UTF-8", 1036},
                                                           "Volet Historique fermé.",
                                                           "Volet Téléphone fermé."}),
                         [](const ::testing::TestParamInfo<PaneClosedWords>& info) {
                             return std::string(info.param.language.name);
                         });

// The contacts pane chosen from the console's menu takes the keyboard and says once why it has
// nothing to search (no address book here).
class SpokenPaneOpened : public SpokenIn<OneNotice> {};

TEST_P(SpokenPaneOpened, TheContactsPaneChosenFromTheMenuSaysItsNoticeOnce) {
    StartSignedIn(GetParam().language);
    // The phone pane alone beside the cards, as the operator left it.
    for (int kind : {kPaneVoicemail, kPaneHistory, kPaneSendIm}) {
        Frame().ShowPane(kind, false);
    }
    ShowAndActivate(Frame());
    ASSERT_EQ(Frame().CountOpenPanes(), 1);
    // From the cards, where the keyboard comes back to as the menu closes.
    for (int press = 0; press < 3 && AreaWithKeyboard() != &WatchView(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    }
    ASSERT_EQ(AreaWithKeyboard(), &WatchView());
    heard.clear();
    ASSERT_TRUE(ChooseInPanesMenu(kPaneContacts));
    QWidget* contacts = Frame().FindPaneByIndex(kPaneContacts);
    ASSERT_TRUE(ProcessUntil([&] { return contacts != nullptr && contacts->isVisible(); }));
    const QString notice = QString::fromUtf8(GetParam().words);
    EXPECT_TRUE(SpeaksWithin({notice})) << SpokenList();
    EXPECT_TRUE(ProcessUntil([&] { return AreaWithKeyboard() == contacts; }));
    // Whatever else the opening has queued is done before the count.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(SpokenWith(notice), 1) << SpokenList();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SpokenPaneOpened,
    ::testing::Values(
        OneNotice{{"English", "en_US.UTF-8", 1033}, "No address book is available on this system."},
        OneNotice{{"Spanish", "es_ES.UTF-8", 3082},
                  "No hay ninguna libreta de direcciones disponible en este sistema."}),
    NamedByLanguage<OneNotice>);

// Return in the add dialog's list, with rows ticked, adds them as Add does (the dialog's default
// button, Cancel, would drop the ticks), and the keyboard comes back to the settings when the
// dialog closes, though no window manager hands their window back; with nothing ticked Return
// closes the dialog as Cancel does.
TEST_P(SpokenWatchedAdded, ReturnInTheAddListAddsTheTickedRowsAndTheKeyboardComesBack) {
    const WatchedAddedWords& words = GetParam();
    StartSignedIn(GetParam().language);
    HUDExtension offered;
    offered.extension = "213";
    offered.name = "Ida James";
    offered.type = 1;
    app->GetProfile()->GetConfig()->GetHudConfig().hudExtensions.push_back(offered);
    bool tick = true;
    int shown = 0;
    // The dialog runs as the program runs it; the operator ticks the row with Space (or not)
    // and presses Return in the list.
    const auto add = [&](QDialog& dialog) {
        QTimer keys;
        keys.setInterval(10);
        QObject::connect(&keys, &QTimer::timeout, [&] {
            auto* list = dialog.findChild<CListCtrl_SortItems*>("extensionList");
            if (QApplication::activeModalWidget() != &dialog || list == nullptr ||
                !dialog.isVisible()) {
                return;
            }
            keys.stop();
            ++shown;
            list->setFocus();
            list->SetSelectionMark(0);
            if (tick) {
                QTest::keyClick(list, Qt::Key_Space);
            }
            QTest::keyClick(list, Qt::Key_Return);
        });
        keys.start();
        dialog.exec();
    };
    OnSettingsPage("watchedPage", add, [&](CPropertySheet& sheet) {
        auto* addButton = sheet.findChild<QPushButton*>("addWatched");
        auto* watched = sheet.findChild<CListCtrl_SortItems*>("watchedList");
        ASSERT_TRUE(addButton != nullptr && watched != nullptr);
        const int before = watched->RowCount();
        for (const bool ticked : {true, false}) {
            SCOPED_TRACE(ticked ? "ticked" : "nothing ticked");
            tick = ticked;
            ShowAndActivate(sheet);
            addButton->setFocus();
            heard.clear();
            QTest::keyClick(addButton, Qt::Key_Space);
            // Back in the settings, the keyboard where the add left it: the list that shows what
            // came, or the Add button that opened the dialog.
            QWidget* back = ticked ? static_cast<QWidget*>(watched) : addButton;
            EXPECT_TRUE(ProcessUntil([&] {
                return QApplication::activeWindow() == &sheet &&
                       QApplication::focusWidget() == back;
            })) << (QApplication::focusWidget() != nullptr
                        ? QApplication::focusWidget()->objectName().toStdString()
                        : std::string("no focus"));
            QCoreApplication::processEvents();
            EXPECT_EQ(SpokenWith(QString::fromUtf8(words.one)), ticked ? 1 : 0) << SpokenList();
            EXPECT_EQ(watched->RowCount(), before + 1);
        }
    });
    EXPECT_EQ(shown, 2);
}

// OK in the settings says once that they were saved, back in the console's window; Cancel says
// nothing.
using SpokenSettingsSaved = SpokenIn<OneNotice>;

TEST_P(SpokenSettingsSaved, OkSaysTheSettingsWereSavedAndCancelSaysNothing) {
    StartSignedIn(GetParam().language);
    const QString saved = QString::fromUtf8(GetParam().words);
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "OK" : "Cancel");
        const SetupDialogs::HookGuard guard(SetupDialogsOf(), [&](QDialog& shown) {
            auto* sheet = qobject_cast<CPropertySheet*>(&shown);
            if (sheet == nullptr) {
                return shown.result();
            }
            ShowAndActivate(*sheet);
            heard.clear();
            // Return is the sheet's OK, Escape its Cancel, wherever the keyboard is in it.
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
            EXPECT_TRUE(ProcessUntil([&] { return !sheet->isVisible() && !sheet->IsSaving(); }));
            EXPECT_EQ(SpokenWith(saved), 0) << "told before the sheet closed: " << SpokenList();
            return sheet->result();
        });
        Frame().OnCommand(kCmdSettingsSheet);
        if (key == Qt::Key_Return) {
            EXPECT_TRUE(SpeaksWithin({saved})) << SpokenList();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(SpokenWith(saved), key == Qt::Key_Return ? 1 : 0) << SpokenList();
        ExpectNoticesOutsideDialogs();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SpokenSettingsSaved,
    ::testing::Values(OneNotice{{"English", "en_US.UTF-8", 1033}, "Settings saved."},
                      OneNotice{{"Spanish", "es_ES.UTF-8", 3082}, "Configuración guardada."}),
    NamedByLanguage<OneNotice>);

// Delete in a conversation takes the message away and says so; the keyboard stays on the
// conversation, on the message after it.
using SpokenMessageDeleted = SpokenIn<OneNotice>;

TEST_P(SpokenMessageDeleted, DeleteInTheConversationSaysTheMessageWent) {
    StartSignedIn(GetParam().language);
    const std::optional<RecordedDocument> records = WaitSubscription(2);
    ASSERT_TRUE(records.has_value());
    for (const auto& [body, id] : {std::pair{"first", "6001"}, std::pair{"second", "6002"}}) {
        ASSERT_TRUE(exchange.Notify(kCallService + "imarrived", ArrivedIm("201", body, id),
                                    OnLinkOf(records)));
    }
    // All the messages list each party's conversation once.
    CHalyxHistoryList& all = *Messenger().MessageList();
    ASSERT_TRUE(ProcessUntil([&] {
        return app->GetProfile()->GetHistoryManager()->GetMessages().size() == 2 &&
               !all.Rows().empty();
    }));
    ShowAndActivate(Frame());
    all.setFocus(Qt::TabFocusReason);
    all.SelectRow(all.Rows().front().id);
    QTest::keyClick(&all, Qt::Key_Return);
    CFilteredMsgHistoryList& party = *Messenger().PartyList();
    ASSERT_TRUE(ProcessUntil([&] {
        return Messenger().ListSlideQueue().empty() && party.isVisible() &&
               party.Rows().size() == 2;
    })) << "Return opened no conversation";
    party.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&party, Qt::Key_Home);
    ASSERT_TRUE(party.Selected().has_value());
    const int64_t next = party.Rows()[1].id;
    heard.clear();
    QTest::keyClick(&party, Qt::Key_Delete);
    const QString deleted = QString::fromUtf8(GetParam().words);
    EXPECT_TRUE(SpeaksWithin({deleted})) << SpokenList();
    QCoreApplication::processEvents();
    EXPECT_EQ(SpokenWith(deleted), 1) << SpokenList();
    EXPECT_TRUE(ProcessUntil([&] { return party.Rows().size() == 1; }));
    EXPECT_EQ(party.Selected(), std::optional<int64_t>(next));
    EXPECT_TRUE(party.hasFocus());
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SpokenMessageDeleted,
    ::testing::Values(OneNotice{{"English", "en_US.UTF-8", 1033}, "Message deleted."},
                      OneNotice{{"French", "fr_FR.UTF-8", 1036}, "Message supprimé."}),
    NamedByLanguage<OneNotice>);

// A routing rule's row is read cell by cell, each cell named by its column's title; a rule the
// New dialog added is told once, with the keyboard on its row.
struct RuleWords {
    Language language;
    const char* storedRow;
    const char* addedRow;
    const char* added;
};
class SpokenRuleAdded : public SpokenIn<RuleWords> {
protected:
    // The row's cells as a reader reads them, each its accessible name, joined by ". ".
    static QString HeardRow(QTreeWidget& list, int row) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&list);
        QAccessibleTableInterface* table = face != nullptr ? face->tableInterface() : nullptr;
        QStringList cells;
        for (int column = 0; table != nullptr && column < table->columnCount(); ++column) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            if (cell != nullptr && !cell->text(QAccessible::Name).isEmpty()) {
                cells << cell->text(QAccessible::Name);
            }
        }
        return cells.join(QStringLiteral(". "));
    }
};

TEST_P(SpokenRuleAdded, EachCellIsReadWithItsColumnAndANewRuleIsToldOnItsRow) {
    const RuleWords& words = GetParam();
    localeName = words.language.locale;
    StartExchange();
    StartConsole();
    SignIn();
    RoutingConfig& routing = app->GetProfile()->GetConfig()->GetRoutingConfig();
    routing.routeEnable = 1;
    RoutingRule outside;
    outside.pattern = "0XXXXXXXXX";
    outside.discard = 0;
    outside.prefix = "9";
    outside.description = "Outside";
    routing.rules = {outside};
    const auto fillRule = [](QDialog& dialog) {
        ShowAndActivate(dialog);
        const std::pair<const char*, const char*> typed[] = {
            {"pattern", "00XX"}, {"discardedSymbols", "2"}, {"suffix", "#"}};
        for (const auto& [box, text] : typed) {
            auto* edit = dialog.findChild<QLineEdit*>(box);
            ASSERT_NE(edit, nullptr) << box;
            edit->setFocus();
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    bool looked = false;
    OnSettingsPage("routingPage", fillRule, [&](CPropertySheet& sheet) {
        auto* list = sheet.findChild<QTreeWidget*>("ruleList");
        auto* newButton = sheet.findChild<QPushButton*>("newRule");
        EXPECT_TRUE(list != nullptr && newButton != nullptr);
        if (list != nullptr && newButton != nullptr) {
            looked = true;
            // The tree lays its rows out once the page shows.
            QCoreApplication::processEvents();
            EXPECT_EQ(HeardRow(*list, 0), QString::fromUtf8(words.storedRow));
            heard.clear();
            newButton->setFocus();
            QTest::keyClick(newButton, Qt::Key_Space);
            const QString told = QString::fromUtf8(words.added);
            EXPECT_TRUE(SpeaksWithin({told})) << SpokenList();
            QCoreApplication::processEvents();
            EXPECT_EQ(SpokenWith(told), 1) << SpokenList();
            ExpectNoticesOutsideDialogs();
            // The offscreen desktop gives the sheet no activation back when the dialog closes:
            // the sheet's own focus says where the keyboard is.
            EXPECT_EQ(sheet.focusWidget(), list);
            EXPECT_EQ(list->topLevelItemCount(), 2);
            if (QTreeWidgetItem* added = list->topLevelItem(1)) {
                EXPECT_EQ(list->currentItem(), added);
                EXPECT_TRUE(added->isSelected());
                EXPECT_EQ(HeardRow(*list, 1), QString::fromUtf8(words.addedRow));
                // What the screen shows of a cell stays its bare text.
                EXPECT_EQ(added->text(0), QStringLiteral("00XX"));
            }
        }
    });
    EXPECT_TRUE(looked);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SpokenRuleAdded,
    ::testing::Values(
        RuleWords{{"English", "en_US.UTF-8", 1033},
                  "Pattern 0XXXXXXXXX. Discarded Symbols 0. Prefix 9. Description Outside",
                  "Pattern 00XX. Discarded Symbols 2. Suffix #",
                  "Rule 00XX added."},
        RuleWords{{"French", "fr_FR.UTF-8", 1036},
                  "Motif 0XXXXXXXXX. Symboles retirés 0. Préfixe 9. Description Outside",
                  "Motif 00XX. Symboles retirés 2. Suffixe #",
                  "Règle 00XX ajoutée."},
        RuleWords{{"Spanish", "es_ES.UTF-8", 3082},
                  "Patrón 0XXXXXXXXX. Símbolos descartados 0. Prefijo 9. Descripción Outside",
                  "Patrón 00XX. Símbolos descartados 2. Sufijo #",
                  "Regla 00XX añadida."}),
    [](const ::testing::TestParamInfo<RuleWords>& info) {
        return std::string(info.param.language.name);
    });

}  // namespace
