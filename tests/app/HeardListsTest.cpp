// What a screen reader hears as the operator walks the lists and the panes that hold them by
// keyboard: the row the keyboard moves to, with what it shows, and the questions the panes ask,
// in the console's language.
#include <QAccessible>
#include <QAccessibleEvent>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "contacts/CContactStore.h"
#include "contacts/LdapConfig.h"
#include "controls/AccessibleEvents.h"
#include "controls/CSearchTextBox.h"
#include "directory/SlapdServer.h"
#include "frame/CMainFrame.h"
#include "frame/FrameMenus.h"
#include "history/CHistoryManager.h"
#include "lists/CCallHistoryList.h"
#include "lists/CHalyxContactsList.h"
#include "lists/CHalyxContactsTreeCtrl.h"
#include "lists/CMessageHistoryList.h"
#include "lists/CVoiceMailList.h"
#include "paneids/PaneKind.h"
#include "panes/CHalyxContactsWnd.h"
#include "panes/CHalyxHistory.h"
#include "panes/CHalyxMessengerWnd.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "panes/ContactsPaneRules.h"
#include "platform/StringTable.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "support/qt/LooseLines.h"
#include "support/qt/SpokenNotices.h"

namespace {

// One notice as the bridge got it, read off the object when it was sent.
struct HeardNotice {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    QString description;
    bool focused = false;
    QAccessible::State changed;  // what a state change changed
    QAccessible::State state;    // the object's state when it was sent
};

class HeardLists : public WholeProgram, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        localeName = GetParam().locale;
        previous_ = accessible_events::SetListener([this](QAccessibleEvent& event) {
            QAccessibleInterface* face = event.accessibleInterface();
            const bool valid = face != nullptr && face->isValid();
            QAccessible::State changed;
            if (event.type() == QAccessible::StateChanged) {
                changed = static_cast<QAccessibleStateChangeEvent&>(event).changedStates();
            }
            heard.push_back({event.type(), valid ? face->role() : QAccessible::NoRole,
                             valid ? face->text(QAccessible::Name) : QString(),
                             valid ? face->text(QAccessible::Description) : QString(),
                             valid && face->state().focused, changed,
                             valid ? face->state() : QAccessible::State()});
        });
    }
    void TearDown() override {
        WholeProgram::TearDown();
        accessible_events::SetListener(std::move(previous_));
    }

    // Signed in, with room for the contacts pane among the four open panes (the voice mail and
    // the messenger closed), shown in the directory's mode when directory is set.
    void SignInWithTheContactsPane(bool directory) {
        StartExchange();
        StartConsole();
        SignIn();
        Frame().ShowPane(kPaneVoicemail, false);
        Frame().ShowPane(kPaneSendIm, false);
        if (directory) {
            Frame().ShowPane(kPaneLdap, true);
        }
    }

    // What a reader was given of the question box that comes up next: its title, its labels
    // and its description.
    struct HeardQuestion {
        QString title;
        QString labels;
        QString described;
    };
    // Answers the next question box with button once it is up, having kept what it said.
    void AnswerNextQuestion(QMessageBox::StandardButton button, HeardQuestion& heardOf) {
        auto* answer = new QTimer(&Frame());
        answer->setInterval(10);
        QObject::connect(answer, &QTimer::timeout, answer, [&heardOf, button, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(box);
            heardOf.title = alert->text(QAccessible::Name);
            heardOf.labels = QuestionLabels(alert);
            heardOf.described = alert->text(QAccessible::Description);
            answer->stop();
            answer->deleteLater();
            box->button(button)->click();
        });
        answer->start();
    }
    // The console's window active, as the operator's is.
    void Activate() {
        Frame().activateWindow();
        ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
    }
    static void Press(int key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nothing holds the keyboard";
        QTest::keyClick(focus, static_cast<Qt::Key>(key));
    }
    // The focus notices heard, as "name | description".
    std::vector<QString> FocusHeard() const {
        std::vector<QString> focus;
        for (const HeardNotice& notice : heard) {
            if (notice.type == QAccessible::Focus) {
                focus.push_back(notice.name + " | " + notice.description);
            }
        }
        return focus;
    }
    static std::string Listed(const std::vector<QString>& texts) {
        return SpokenNotices::List(texts);
    }

    std::vector<HeardNotice> heard;

private:
    accessible_events::Listener previous_;
};

// The question of Clear History's "All Calls", as the operator reads it.
const char* ClearAllQuestion(uint16_t language) {
    return language == 1036 ? "Supprimer tous les appels de l'historique des appels ? Ils ne "
                              "pourront pas être récupérés."
                            : "Delete every call from the call history? They cannot be brought "
                              "back.";
}

ContactFieldMap DirectoryPerson(const std::string& first, const std::string& number) {
    ContactFieldMap map;
    map["FirstName"] = {0, first};
    map["LastName"] = {0, "Lee"};
    map["Work:"] = {1, number};
    return map;
}

// The directory's results at the arrows: each row the keyboard moves to is heard, a contact by
// its name and the number Return calls, a number by its label and digits; the reader finds the
// same row focused and selected.
TEST_P(HeardLists, TheDirectorysResultsAreHeardRowByRowAtTheArrows) {
    SignInWithTheContactsPane(true);
    CHalyxContactsWnd& pane = Contacts();
    ASSERT_EQ(pane.Kind(), kLdapKind);
    CContactStore& store = *pane.List()->Store();
    store.AddContact(DirectoryPerson("Dora", "0612345678"), CContactStore::kLdapSource);
    store.AddContact(DirectoryPerson("Eric", "0698765432"), CContactStore::kLdapSource);
    pane.RefreshContacts();
    CHalyxContactsTreeCtrl& tree = *pane.List()->Tree();
    ASSERT_TRUE(ProcessUntil([&] { return tree.Rows().size() == 2; }));
    Activate();
    tree.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ProcessUntil([&] { return tree.hasFocus(); }));

    struct Step {
        int key;
        QString name;
        QString description;
    };
    const Step steps[] = {{Qt::Key_Down, "Eric Lee", "0698765432"},
                          {Qt::Key_Right, "", ""},
                          {Qt::Key_Down, "0698765432", ""},
                          {Qt::Key_Up, "Eric Lee", "0698765432"},
                          {Qt::Key_Up, "Dora Lee", "0612345678"}};
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&tree);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        heard.clear();
        Press(step.key);
        const std::vector<QString> focus = FocusHeard();
        if (step.name.isEmpty()) {
            EXPECT_TRUE(focus.empty()) << "opening a contact moves no keyboard:" << Listed(focus);
            continue;
        }
        ASSERT_EQ(focus.size(), 1u) << Listed(focus);
        EXPECT_TRUE(focus[0].contains(step.name)) << Listed(focus);
        EXPECT_TRUE(focus[0].contains(step.description)) << Listed(focus);
        // The reader asks the tree where the keyboard is and finds the row it heard.
        QAccessibleInterface* current = face->focusChild();
        ASSERT_NE(current, nullptr);
        EXPECT_TRUE(current->text(QAccessible::Name).contains(step.name));
        EXPECT_TRUE(current->state().focused);
        // Not a tree item, which reaches a reader as a table cell that it reads by the rows
        // under it (a contact by its first number).
        EXPECT_EQ(current->role(), QAccessible::ListItem);
    }
    // The contact row the keyboard is on is the tree's one selected row. The tree is no table,
    // whose cells a reader reads by their own rows (a contact by its first number).
    EXPECT_TRUE(face->child(0)->state().selected);
    EXPECT_FALSE(face->child(1)->state().selected);
    EXPECT_FALSE(face->child(1)->state().focused);
    EXPECT_EQ(face->tableInterface(), nullptr);
}

// The directory's results are drawn where a reader does not look: when they come, and at each
// search the operator runs from the search box, a reader hears how many contacts were found, or
// that none matched, once.
TEST_P(HeardLists, TheDirectorySaysWhatEachSearchFound) {
    SlapdServer slapd;
    std::string error;
    ASSERT_TRUE(slapd.Start(error)) << error;
    SignInWithTheContactsPane(true);
    CHalyxContactsWnd& pane = Contacts();
    ASSERT_EQ(pane.Kind(), kLdapKind);
    CContactStore& store = *pane.List()->Store();
    // The profile's own load at its start (no server set) is over.
    ASSERT_TRUE(ProcessUntil([&] { return !store.IsLoadPending(CContactStore::kLdapSource); }));
    // What a reader was told of contacts (the link's news of its own may come meanwhile).
    const auto spoken = [this] {
        std::vector<std::string> said;
        for (const HeardNotice& notice : heard) {
            if (notice.type == QAccessible::ObjectShow &&
                notice.role == QAccessible::Notification &&
                notice.name.contains(QLatin1String("contact"), Qt::CaseInsensitive)) {
                said.push_back(notice.name.toStdString());
            }
        }
        return said;
    };
    const bool french = GetParam().id == 1036;
    const auto words = [french](const char* english, const char* inFrench) {
        return std::string(french ? inFrench : english);
    };

    // The settings name the server; their OK searches the directory again.
    LdapConfig& settings = app->GetProfile()->GetConfig()->GetLdapConfig();
    settings.serverAddress = "127.0.0.1";
    settings.serverPort = slapd.PlainPort();
    settings.base = SlapdServer::kBase;
    settings.username = SlapdServer::kReader;
    settings.password = SlapdServer::kReaderPassword;
    heard.clear();
    store.ReloadLdap(1);
    CHalyxContactsTreeCtrl& tree = *pane.List()->Tree();
    ASSERT_TRUE(ProcessUntil([&] {
        return !store.IsLoadPending(CContactStore::kLdapSource) && tree.Rows().size() == 8;
    }));
    EXPECT_EQ(spoken(), std::vector<std::string>{words("8 contacts found", "8 contacts trouvés")});

    Activate();
    QWidget* box = pane.SearchBox()->Inner();
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ProcessUntil([&] { return box->hasFocus(); }));
    struct Searched {
        const char* text;
        std::string said;
    };
    const std::string noneMatches = strings::Load(StringId::kNoContactMatch, {"zed"});
    const Searched searches[] = {
        {"ann", words("1 contact found", "1 contact trouvé")},
        {"zed", noneMatches},
        // Searched again, it is said again: each search is answered.
        {"zed", noneMatches},
        {"", words("8 contacts found", "8 contacts trouvés")},
    };
    for (const Searched& search : searches) {
        SCOPED_TRACE(search.text);
        pane.SearchBox()->Inner()->SetText(QString::fromUtf8(search.text));
        heard.clear();
        Press(Qt::Key_Return);
        EXPECT_EQ(spoken(), std::vector<std::string>{search.said});
    }
    EXPECT_NE(noneMatches.find("zed"), std::string::npos);
}

// A contact opened or closed at Right and Left is heard: its row tells the reader that its state
// changed (as a tree view's item does) and the state is said in the operator's language.
TEST_P(HeardLists, OpeningAndClosingAContactIsHeard) {
    SignInWithTheContactsPane(true);
    CHalyxContactsWnd& pane = Contacts();
    CContactStore& store = *pane.List()->Store();
    store.AddContact(DirectoryPerson("Dora", "0612345678"), CContactStore::kLdapSource);
    pane.RefreshContacts();
    CHalyxContactsTreeCtrl& tree = *pane.List()->Tree();
    ASSERT_TRUE(ProcessUntil([&] { return tree.Rows().size() == 1; }));
    Activate();
    tree.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ProcessUntil([&] { return tree.hasFocus(); }));
    Press(Qt::Key_Down);
    const bool french = GetParam().id == 1036;
    struct Step {
        int key;
        bool expanded;
        const char* said;
    };
    const Step steps[] = {{Qt::Key_Right, true, french ? "Développé" : "Expanded"},
                          {Qt::Key_Left, false, french ? "Réduit" : "Collapsed"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.said);
        heard.clear();
        Press(step.key);
        std::vector<QString> changes;
        std::vector<QString> said;
        for (const HeardNotice& notice : heard) {
            if (notice.type == QAccessible::StateChanged && notice.changed.expanded &&
                notice.changed.collapsed) {
                changes.push_back(notice.name);
                EXPECT_EQ(notice.role, QAccessible::ListItem);
                EXPECT_TRUE(notice.state.expandable);
                EXPECT_EQ(notice.state.expanded != 0, step.expanded);
                EXPECT_EQ(notice.state.collapsed != 0, !step.expanded);
            }
            if (notice.type == QAccessible::ObjectShow &&
                notice.role == QAccessible::Notification) {
                said.push_back(notice.name);
            }
        }
        EXPECT_EQ(changes, std::vector<QString>{QStringLiteral("Dora Lee")});
        EXPECT_EQ(said, std::vector<QString>{QString::fromUtf8(step.said)});
    }
}

// A contact's numbers are drawn and heard by captions in the operator's language: a directory's
// attributes, the speed dial's columns; an attribute without a caption keeps its own name.
TEST_P(HeardLists, NumbersAreHeardByTheirCaptions) {
    SignInWithTheContactsPane(true);
    CHalyxContactsWnd& pane = Contacts();
    CContactStore& store = *pane.List()->Store();
    const bool french = GetParam().id == 1036;
    const auto caption = [french](const char* english, const char* inFrench) {
        return french ? QString::fromUtf8(inFrench) + QStringLiteral("\u00a0:")
                      : QString::fromUtf8(english) + QLatin1Char(':');
    };
    // A directory's contact with the attributes it was asked for, and one with the columns of
    // the speed-dial list, as their sources label them.
    struct Case {
        const char* name;
        ContactFieldMap numbers;
        std::vector<QString> heard;
    };
    const Case cases[] = {
        {"Ada",
         {{"TelephoneNumber:", {1, "203"}},
          {"Mobile:", {1, "0710014808"}},
          {"RoomNumber:", {1, "12"}}},
         {caption("Mobile", "Portable") + " 0710014808",
          caption("RoomNumber", "RoomNumber") + " 12", caption("Telephone", "Téléphone") + " 203"}},
        {"Bea",
         {{"Code:", {1, "2"}}, {"Number:", {1, "202"}}},
         {caption("Code", "Code") + " 2", caption("Number", "Numéro") + " 202"}},
    };
    for (const Case& one : cases) {
        ContactFieldMap map = one.numbers;
        map["FirstName"] = {0, one.name};
        store.AddContact(map, CContactStore::kLdapSource);
    }
    pane.RefreshContacts();
    CHalyxContactsTreeCtrl& tree = *pane.List()->Tree();
    ASSERT_TRUE(ProcessUntil([&] { return tree.Rows().size() == 2; }));
    Activate();
    tree.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ProcessUntil([&] { return tree.hasFocus(); }));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&tree);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& one = cases[i];
        SCOPED_TRACE(one.name);
        Press(i == 0 ? Qt::Key_Home : Qt::Key_Down);
        Press(Qt::Key_Right);
        for (const QString& number : one.heard) {
            heard.clear();
            Press(Qt::Key_Down);
            const std::vector<QString> focus = FocusHeard();
            ASSERT_EQ(focus.size(), 1u) << Listed(focus);
            EXPECT_EQ(focus[0], number + " | ") << Listed(focus);
            ASSERT_NE(face->focusChild(), nullptr);
            EXPECT_EQ(face->focusChild()->text(QAccessible::Name), number);
        }
    }
}

// On a system without an address book the Contacts mode says so, shown over the list and heard,
// when it opens and at every search: a search there would otherwise read as finding nobody.
TEST_P(HeardLists, TheContactsModeSaysThatNoAddressBookIsAvailable) {
    SignInWithTheContactsPane(false);
    CHalyxContactsWnd& pane = Contacts();
    CContactStore& store = *pane.List()->Store();
    ASSERT_TRUE(ProcessUntil([&] { return !store.IsLoadPending(CContactStore::kOutlookSource); }));
    ASSERT_FALSE(store.IsAddressBookAvailable()) << "this system has an address book";
    const QString noBook = QString::fromStdString(strings::Load(StringId::kNoAddressBook));
    EXPECT_TRUE(noBook.contains(GetParam().id == 1036 ? "carnet d'adresses" : "address book"));
    const auto said = [this] {
        std::vector<QString> words;
        for (const HeardNotice& notice : heard) {
            if (notice.type == QAccessible::ObjectShow &&
                notice.role == QAccessible::Notification) {
                words.push_back(notice.name);
            }
        }
        return words;
    };
    // The directory's mode says nothing of the address book, though the pane carried the
    // Contacts mode before.
    heard.clear();
    Frame().ShowPane(kPaneLdap, true);
    QCoreApplication::processEvents();
    for (const QString& words : said()) {
        EXPECT_NE(words, noBook);
    }
    heard.clear();
    Frame().ShowPane(kPaneContacts, true);
    ASSERT_EQ(pane.Kind(), kContactsKind);
    EXPECT_FALSE(pane.SearchNotice()->isHidden());
    EXPECT_EQ(pane.SearchNotice()->text(), noBook);
    EXPECT_EQ(pane.List()->Tree()->accessibleDescription(), noBook);
    EXPECT_TRUE(ProcessUntil([&] {
        const std::vector<QString> opened = said();
        return std::find(opened.begin(), opened.end(), noBook) != opened.end();
    })) << "opening the Contacts mode did not say that no address book is available";
    // Once: a reader says the pane's loose lines with its name as the focus enters it, which
    // must not say it again after (or before) its notice.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
    }
    const auto toldAtOpening = [&] {
        std::vector<QString> opened = said();
        for (const QString& line : DialogReading(pane)) {
            opened.push_back(line);
        }
        return std::count(opened.begin(), opened.end(), noBook);
    };
    EXPECT_EQ(toldAtOpening(), 1);
    // Closed and opened again, with the focus elsewhere: each opening tells it once.
    Frame().ShowPane(kPaneContacts, false);
    QCoreApplication::processEvents();
    heard.clear();
    Frame().ShowPane(kPaneContacts, true);
    ASSERT_TRUE(pane.isVisible());
    EXPECT_TRUE(ProcessUntil([&] { return toldAtOpening() > 0; }))
        << "opening the Contacts mode again said nothing";
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(toldAtOpening(), 1);

    Activate();
    QWidget* box = pane.SearchBox()->Inner();
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ProcessUntil([&] { return box->hasFocus(); }));
    for (const char* text : {"Cleo", ""}) {
        SCOPED_TRACE(text);
        pane.SearchBox()->Inner()->SetText(QString::fromUtf8(text));
        heard.clear();
        Press(Qt::Key_Return);
        EXPECT_EQ(pane.SearchNotice()->text(), noBook);
        EXPECT_FALSE(pane.SearchNotice()->isHidden());
        // Each search is answered, never as one that found nobody.
        EXPECT_EQ(said(), std::vector<QString>{noBook});
    }
}

// The search box and its button name the source each mode searches, and the results tree the
// mode it shows, as a reader hears them.
TEST_P(HeardLists, TheSearchBoxAndTheResultsAreNamedByTheModeTheyShow) {
    SignInWithTheContactsPane(false);
    CHalyxContactsWnd& pane = Contacts();
    const bool french = GetParam().id == 1036;
    struct Mode {
        int pane;
        const char* name;
        const char* results;
    };
    const Mode modes[] = {
        {kPaneLdap, french ? "Rechercher dans l'annuaire" : "Search the directory",
         french ? "Annuaire" : "Directory"},
        {kPaneSpeedDial, french ? "Rechercher dans les numéros abrégés" : "Search speed dial",
         french ? "Numéros abrégés" : "Speed Dial"},
        {kPaneContacts, french ? "Rechercher des contacts" : "Search contacts", "Contacts"},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        Frame().ShowPane(mode.pane, true);
        ASSERT_EQ(pane.Kind(), mode.pane);
        QAccessibleInterface* box =
            QAccessible::queryAccessibleInterface(pane.SearchBox()->Inner());
        EXPECT_EQ(box->text(QAccessible::Name), QString::fromUtf8(mode.name));
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(pane.SearchButton());
        EXPECT_EQ(button->text(QAccessible::Name), QString::fromUtf8(mode.name));
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(pane.List()->Tree());
        EXPECT_EQ(tree->role(), QAccessible::Tree);
        EXPECT_EQ(tree->text(QAccessible::Name), QString::fromUtf8(mode.results));
    }
}

// The search box keeps its text from mode to mode; whenever the keyboard comes into it (Tab and
// Shift+Tab, F6 into the pane, a mode switch) that text is selected, as a reader finds it, so
// that a new name typed replaces it rather than adding to it.
TEST_P(HeardLists, TheSearchBoxSelectsItsTextWhenTheKeyboardComesIn) {
    SignInWithTheContactsPane(false);
    CHalyxContactsWnd& pane = Contacts();
    Activate();
    QWidget* box = pane.SearchBox()->Inner();
    QWidget* tree = pane.List()->Tree();
    const auto selectedWhole = [box] {
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(box)->textInterface();
        int start = -1;
        int end = -1;
        if (text == nullptr || text->selectionCount() != 1) {
            return false;
        }
        text->selection(0, &start, &end);
        return start == 0 && end == text->characterCount() && end > 0;
    };
    // Presses key until the search box has the keyboard.
    const auto pressInto = [&](int key) {
        for (int i = 0; i < 12 && !box->hasFocus(); ++i) {
            Press(key);
        }
    };
    struct Way {
        const char* name;
        std::function<void()> comeIn;
    };
    const Way ways[] = {
        {"Tab",
         [&] {
             tree->setFocus(Qt::OtherFocusReason);
             pressInto(Qt::Key_Tab);
         }},
        {"Shift+Tab",
         [&] {
             pane.SearchButton()->setFocus(Qt::OtherFocusReason);
             pressInto(Qt::Key_Backtab);
         }},
        {"F6",
         [&] {
             tree->setFocus(Qt::OtherFocusReason);
             pressInto(Qt::Key_F6);
         }},
        {"the directory's mode",
         [&] {
             box->setFocus(Qt::MouseFocusReason);
             QTest::keyClick(box, Qt::Key_End);
             Frame().ShowPane(kPaneLdap, true);
         }},
        {"the speed dial's mode",
         [&] {
             box->setFocus(Qt::MouseFocusReason);
             QTest::keyClick(box, Qt::Key_End);
             Frame().ShowPane(kPaneSpeedDial, true);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Frame().ShowPane(kPaneContacts, true);
        box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(ProcessUntil([&] { return box->hasFocus(); }));
        pane.SearchBox()->Inner()->SetText(QStringLiteral("Baker"));
        way.comeIn();
        ASSERT_TRUE(ProcessUntil([&] { return box->hasFocus(); }))
            << "the keyboard did not come into the search box";
        EXPECT_TRUE(selectedWhole()) << "the kept text is not selected";
        QTest::keyClicks(box, "King");
        EXPECT_EQ(pane.SearchText(), "King");
    }
}

// A voice message deleted by keyboard: its question is heard once, the keyboard is back on the
// row after it, and once the exchange no longer lists it, on the row that came into its place
// (the one before it when it was the last), which the reader hears.
TEST_P(HeardLists, AfterADeleteTheKeyboardIsOnTheNextVoiceMessageAndItIsHeard) {
    StartExchange();
    StartConsole();
    SignIn();
    const std::optional<RecordedDocument> mailbox = WaitSubscription(10);
    ASSERT_TRUE(mailbox.has_value());
    SendVoiceMessages(*mailbox, {7, 8, 9});
    CVoiceMailList& list = *VoiceMail().List();
    ASSERT_TRUE(ProcessUntil([&] { return list.Rows().size() == 3; }));
    const auto idAt = [&](size_t row) { return list.Rows()[row].id; };
    const int64_t first = idAt(0);
    const int64_t middle = idAt(1);
    const int64_t last = idAt(2);
    Activate();
    list.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ProcessUntil([&] { return list.hasFocus(); }));
    Press(Qt::Key_Down);
    ASSERT_EQ(list.Selected(), std::optional<int64_t>(middle));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&list);
    const auto nameOf = [&](int64_t id) {
        for (int row = 0; row < face->childCount(); ++row) {
            if (list.Rows()[static_cast<size_t>(row)].id == id) {
                return face->child(row)->text(QAccessible::Name);
            }
        }
        return QString();
    };

    struct Delete {
        int64_t deleted;
        std::vector<int> left;  // what the exchange lists then
        int64_t landsOn;
    };
    const Delete deletes[] = {{middle, {7, 9}, last}, {last, {9}, first}};
    for (const Delete& step : deletes) {
        SCOPED_TRACE(step.deleted);
        ASSERT_EQ(list.Selected(), std::optional<int64_t>(step.deleted));
        const QString landing = nameOf(step.landsOn);
        ASSERT_FALSE(landing.isEmpty());
        // The operator answers Yes to the question the Delete key asks.
        HeardQuestion question;
        AnswerNextQuestion(QMessageBox::Yes, question);
        const QString& labels = question.labels;
        const QString& described = question.described;
        const int since = exchange.NextIndex();
        Press(Qt::Key_Delete);
        ASSERT_TRUE(list.Timers().IsRunning(CVoiceMailList::kTimerConfirm));
        list.OnTimer(CVoiceMailList::kTimerConfirm);
        EXPECT_FALSE(labels.isEmpty());
        EXPECT_FALSE(described.contains(labels.section(QLatin1Char('\n'), 0, 0)))
            << "the question is heard twice: " << described.toStdString();
        ASSERT_TRUE(ProcessUntil([&] {
            return !exchange.Documents({{"method", "deletevmlist"}}, since).empty();
        }));
        // The box gave the keyboard back to the row it asked about.
        ASSERT_TRUE(ProcessUntil([&] { return list.hasFocus(); }));
        EXPECT_EQ(list.Selected(), std::optional<int64_t>(step.deleted));

        heard.clear();
        SendVoiceMessages(*mailbox, step.left);
        ASSERT_TRUE(ProcessUntil([&] { return list.Rows().size() == step.left.size(); }));
        EXPECT_EQ(list.Selected(), std::optional<int64_t>(step.landsOn));
        const std::vector<QString> focus = FocusHeard();
        ASSERT_EQ(focus.size(), 1u) << Listed(focus);
        EXPECT_TRUE(focus[0].startsWith(landing + " | ")) << Listed(focus);
        QAccessibleInterface* current = face->focusChild();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->text(QAccessible::Name), landing);
        EXPECT_TRUE(current->state().focused);
    }
}

// The history's rows are heard as they are drawn: a party by its name and number, in the row's
// name and in its description alike, never with the exchange's host of its address; and what its
// picture shows in the operator's language.
TEST_P(HeardLists, TheHistorysRowsAreHeardAsDrawnInTheOperatorsLanguage) {
    StartExchange();
    StartConsole();
    SignIn();
    ReportCallRecord("\"Jon King\" 210@127.0.0.1", 1, 20);
    const std::optional<RecordedDocument> mailbox = WaitSubscription(10);
    ASSERT_TRUE(mailbox.has_value());
    SendVoiceMessages(*mailbox);
    const std::optional<RecordedDocument> records = WaitSubscription(2);
    ASSERT_TRUE(records.has_value());
    SendOptions onItsLink;
    onItsLink.link = records->link;
    ASSERT_TRUE(exchange.Notify(kCallService + "imarrived",
                                ArrivedIm("\"Ann\" <sip:201@127.0.0.1>", "Lunch at noon?", "6001"),
                                onItsLink));
    struct ListCase {
        const char* what;
        QWidget* list;
        QString party;
        // What its picture says, in the operator's language.
        QString picture;
    };
    const bool french = GetParam().id == 1036;
    const ListCase cases[] = {
        {"call history", History().List(), "Jon King, 210", french ? "Entrant" : "Incoming"},
        {"voice mail", VoiceMail().List(), "Ann, 201", ""},
        {"conversations", Messenger().MessageList(), "Ann, 201",
         QString::fromUtf8(french ? "Reçu" : "Received")}};
    for (const ListCase& row : cases) {
        SCOPED_TRACE(row.what);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(row.list);
        ASSERT_TRUE(ProcessUntil([&] { return face->childCount() > 0; }));
        const QString name = face->child(0)->text(QAccessible::Name);
        const QString description = face->child(0)->text(QAccessible::Description);
        EXPECT_TRUE(description.contains(row.party)) << description.toStdString();
        if (row.list != VoiceMail().List()) {
            // The operator's own party is named as the call history names it, in both lists.
            EXPECT_TRUE(description.contains("Operator, 200")) << description.toStdString();
        }
        EXPECT_TRUE(name.startsWith(row.picture)) << name.toStdString();
        for (const QString& text : {name, description}) {
            EXPECT_FALSE(text.contains(QLatin1Char('@'))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("127.0.0.1"))) << text.toStdString();
        }
    }
}

// An empty list is heard as empty, by what it would show: the call history by the calls of its
// filter, the conversations and the voice mail; a reader hears the words change with the filter
// and go once a row comes.
TEST_P(HeardLists, AnEmptyListSaysItIsEmpty) {
    StartExchange();
    StartConsole();
    SignIn();
    const bool french = GetParam().id == 1036;
    const auto words = [french](const char* english, const char* inFrench) {
        return QString::fromUtf8(french ? inFrench : english);
    };
    struct ListCase {
        const char* what;
        QWidget* list;
        QString empty;
    };
    const ListCase cases[] = {
        {"call history", History().List(), words("No calls", "Aucun appel")},
        {"conversations", Messenger().MessageList(), words("No messages", "Aucun message")},
        {"voice mail", VoiceMail().List(), words("No voice mail", "Aucun message vocal")}};
    Activate();
    for (const ListCase& list : cases) {
        SCOPED_TRACE(list.what);
        list.list->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(ProcessUntil([&] { return list.list->hasFocus(); }));
        // Qt tells the bridge of the list itself taking the keyboard (no row has it), and the
        // reader reads it: its name, and the words of its description.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list.list);
        EXPECT_TRUE(face->state().focused);
        EXPECT_EQ(face->childCount(), 0);
        EXPECT_EQ(face->text(QAccessible::Name), list.list->accessibleName());
        EXPECT_EQ(face->text(QAccessible::Description), list.empty);
    }

    // The filter's buttons, by keyboard: the list says what it would show now.
    CCallHistoryList& calls = *History().List();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&calls);
    const auto describedNow = [&] {
        std::vector<QString> described;
        for (const HeardNotice& notice : heard) {
            if (notice.type == QAccessible::DescriptionChanged &&
                notice.role == QAccessible::List && notice.name == calls.accessibleName()) {
                described.push_back(notice.description);
            }
        }
        return described;
    };
    struct Filter {
        const char* button;
        QString empty;
    };
    const Filter filters[] = {{"missedButton", words("No missed calls", "Aucun appel manqué")},
                              {"incomingButton", words("No incoming calls", "Aucun appel entrant")},
                              {"allButton", words("No calls", "Aucun appel")}};
    for (const Filter& filter : filters) {
        SCOPED_TRACE(filter.button);
        auto* button = History().findChild<QWidget*>(filter.button);
        ASSERT_NE(button, nullptr);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(ProcessUntil([&] { return button->hasFocus(); }));
        heard.clear();
        Press(Qt::Key_Space);
        EXPECT_EQ(face->text(QAccessible::Description), filter.empty);
        const std::vector<QString> described = describedNow();
        ASSERT_FALSE(described.empty()) << "the new filter's emptiness was not told";
        EXPECT_EQ(described.back(), filter.empty);
    }

    // A call comes: the list is no longer described as empty.
    heard.clear();
    ReportCallRecord("\"Jon King\" 210@127.0.0.1", 1, 20);
    ASSERT_TRUE(ProcessUntil([&] { return calls.Rows().size() == 1; }));
    EXPECT_EQ(face->text(QAccessible::Description), QString());
    const std::vector<QString> described = describedNow();
    ASSERT_FALSE(described.empty());
    EXPECT_EQ(described.back(), QString());
}

// The menu's Clear History asks first, in a box a reader reads whole, naming the calls that go;
// No keeps them, Yes deletes them, and either way the keyboard is back where it was, on the row it
// was on.
TEST_P(HeardLists, ClearHistoryAsksFirstAndGivesTheKeyboardBack) {
    StartExchange();
    StartConsole();
    SignIn();
    ReportCallRecord("\"Jon King\" 210@127.0.0.1", 1, 20);
    ReportCallRecord("\"Kim Lee\" 211@127.0.0.1", 2, 5);
    CCallHistoryList& list = *History().List();
    ASSERT_TRUE(ProcessUntil([&] { return list.Rows().size() == 2; }));
    const CHistoryManager& store = *app->GetProfile()->GetHistoryManager();
    Activate();
    list.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(ProcessUntil([&] { return list.hasFocus(); }));
    Press(Qt::Key_Down);
    const std::optional<int64_t> selected = list.Selected();
    ASSERT_TRUE(selected.has_value());

    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        HeardQuestion question;
        AnswerNextQuestion(yes ? QMessageBox::Yes : QMessageBox::No, question);
        const QString& labels = question.labels;
        const QString& title = question.title;
        SpokenNotices notices;
        Frame().OnCommand(kCmdClearAll);
        EXPECT_FALSE(title.isEmpty()) << "no question was asked";
        EXPECT_EQ(labels, QString::fromUtf8(ClearAllQuestion(GetParam().id)));
        EXPECT_TRUE(ProcessUntil([&] { return QApplication::focusWidget() == &list; }));
        if (!yes) {
            EXPECT_EQ(store.GetCalls().size(), 2u) << "No deleted the calls";
            EXPECT_EQ(list.Selected(), selected);
        } else {
            EXPECT_TRUE(store.GetCalls().empty());
            EXPECT_TRUE(list.Rows().empty());
        }
        // Yes is told once what it did, No nothing.
        if (yes) {
            EXPECT_TRUE(ProcessUntil([&] { return !notices.said.empty(); })) << "nothing was said";
        }
        EXPECT_EQ(notices.said, yes ? std::vector<QString>{QString::fromUtf8(
                                          GetParam().id == 1036 ? "Tous les appels effacés."
                                                                : "All calls cleared.")}
                                    : std::vector<QString>{});
    }
    // Each entry of the menu tells the calls it deleted.
    HeardQuestion question;
    AnswerNextQuestion(QMessageBox::Yes, question);
    SpokenNotices notices;
    Frame().OnCommand(kCmdClearMissed);
    EXPECT_TRUE(ProcessUntil([&] { return !notices.said.empty(); })) << "nothing was said";
    EXPECT_EQ(notices.said,
              std::vector<QString>{QString::fromUtf8(
                  GetParam().id == 1036 ? "Appels manqués effacés." : "Missed calls cleared.")});
}

INSTANTIATE_TEST_SUITE_P(Languages, HeardLists,
                         ::testing::Values(Language{"English", "en_US.UTF-8", 1033},
                                           Language{"French", "fr_FR.UTF-8", 1036}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
