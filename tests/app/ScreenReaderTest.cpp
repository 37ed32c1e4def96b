// What a screen reader reads of the running console, through Qt's accessibility interfaces of
// the windows as halyx makes them: the lists' rows with their texts and selection, the cards'
// presence, calls and actions, the caption's buttons, the values of the scroll bars and
// splitters, the names of the text boxes and the labels' texts; and what it hears when they
// change.
#include <QAccessible>
#include <QAccessibleEvent>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "cards/CCardContainerWnd.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CHalyxWatchView.h"
#include "controls/AccessibleEvents.h"
#include "controls/CHalyxCustomEdit.h"
#include "controls/CLabel.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerControls.h"
#include "frame/CHalyxSplitter.h"
#include "frame/CMainFrame.h"
#include "frame/FrameClientArea.h"
#include "lists/CCallHistoryList.h"
#include "lists/CFilteredMsgHistoryList.h"
#include "lists/CHalyxContactsList.h"
#include "lists/CMessageHistoryList.h"
#include "lists/CVoiceMailList.h"
#include "paneids/PaneKind.h"
#include "panes/CHalyxContactsWnd.h"
#include "panes/CHalyxHistory.h"
#include "panes/CHalyxMessengerWnd.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

namespace {

using nlohmann::json;

// Qt's accessibility interface for the object, the same entry a screen reader goes through; it can
// be null, which the tests check before using it.
QAccessibleInterface* ReaderFace(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// One entry per child index, in order: a child the interface cannot give becomes "(none)", so a
// comparison with the expected names still shows where the gap is, and a null face gives an empty
// vector.
std::vector<QString> ReaderChildNames(QAccessibleInterface* face) {
    std::vector<QString> names;
    for (int i = 0; face != nullptr && i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        names.push_back(child != nullptr ? child->text(QAccessible::Name) : QString("(none)"));
    }
    return names;
}

// Every interface under the face, depth first, the face included.
void ReaderWalk(QAccessibleInterface* face,
                const std::function<void(QAccessibleInterface&)>& visit) {
    // A null child ends only its own branch, so the walk goes on with its siblings.
    if (face == nullptr) {
        return;
    }
    visit(*face);
    for (int i = 0; i < face->childCount(); ++i) {
        ReaderWalk(face->child(i), visit);
    }
}

// Each test runs with a listener of accessibility notices installed, which records every notice
// into heard; the listener that was there before is kept and put back after teardown.
class ScreenReader : public WholeProgram {
protected:
    // What a listener heard: the kind of notice and the name of what it was about then.
    struct Heard {
        QAccessible::Event type;
        // Read when the notice arrives, because the interface may later be gone or renamed; empty
        // when the notice had no interface or an invalid one.
        QString name;
    };

    void SetUp() override {
        // Installed in SetUp, before the test starts the console, so notices sent while the
        // program starts are heard as well.
        previous_ = accessible_events::SetListener([this](QAccessibleEvent& event) {
            QAccessibleInterface* face = event.accessibleInterface();
            heard.push_back({event.type(), face != nullptr && face->isValid()
                                               ? face->text(QAccessible::Name)
                                               : QString()});
        });
    }
    void TearDown() override {
        // The program is torn down first, so notices it sends while closing still reach this
        // fixture's listener, and only then is the earlier listener restored.
        WholeProgram::TearDown();
        accessible_events::SetListener(std::move(previous_));
    }

    // Matches on the notice type and on a name that only contains the given text, so "Kim Lee"
    // matches a row named "Kim Lee 211"; only notices since the last heard.clear() count.
    bool HeardAbout(QAccessible::Event type, const QString& name) const {
        for (const Heard& event : heard) {
            if (event.type == type && event.name.contains(name)) {
                return true;
            }
        }
        return false;
    }

    // ---- what the exchange sends ----

    SendOptions OnLinkOf(const std::optional<RecordedDocument>& subscription) {
        // The subscription must hold a value; it is read without a check, so callers assert
        // has_value first.
        SendOptions options;
        options.link = subscription->link;
        return options;
    }
    void ReportVoiceMail() {
        // Waits for the console's subscription of kind 10 and answers it with the voice messages
        // that SendVoiceMessages sends.
        const std::optional<RecordedDocument> mailbox = WaitSubscription(10);
        ASSERT_TRUE(mailbox.has_value());
        SendVoiceMessages(*mailbox);
    }
    void ReportPresence(const std::string& extension, const std::string& status) {
        // Waits for the console's kind 9 subscription of that extension, then answers on its link
        // with one presence entry (the given status, DND 0) followed by the subscription's id.
        const std::optional<RecordedDocument> presence = WaitSubscription(9, extension);
        ASSERT_TRUE(presence.has_value());
        ASSERT_TRUE(exchange.Notify(kCallService + "prslistarrived",
                                    json::array({{{"Status", status}, {"DND", 0}}, presence->id}),
                                    OnLinkOf(presence)));
    }
    // A call of the watched extension with partner, in that dialog state (1 ringing, 4 talking).
    void ReportDialog(const std::string& extension, const std::string& callId,
                      const std::string& partner, int state) {
        const std::optional<RecordedDocument> dialogs = WaitSubscription(3, extension);
        ASSERT_TRUE(dialogs.has_value());
        const json entry = {
            {"CallID", callId},
            {"CallType", 0},
            {"DlgState", state},
            {"Dir", 0},
            {"CallState", 1},
            {"Dur", 0},
            {"Remote", "\"Caller " + partner + "\" <sip:" + partner + "@127.0.0.1>"},
            {"Local", "sip:" + extension + "@127.0.0.1"}};
        ASSERT_TRUE(exchange.Notify(kCallService + "dlgarrived",
                                    json::array({dialogs->id, json::array({entry})}),
                                    OnLinkOf(dialogs)));
    }

    // Null when the number is not watched or its phone has no card.
    CHalyxCard* Card(const std::string& number) const {
        WatchedPhone* phone = Phone(number);
        return phone != nullptr ? WatchView().List().FindCard(*phone) : nullptr;
    }
    // Empty when the object has no accessibility interface.
    QString Description(QObject* object) const {
        QAccessibleInterface* face = ReaderFace(object);
        return face != nullptr ? face->text(QAccessible::Description) : QString();
    }
    // Empty when there is no interface or no action interface, so a card that offers nothing reads
    // as an empty list.
    QStringList Actions(QObject* object) const {
        QAccessibleInterface* face = ReaderFace(object);
        return face != nullptr && face->actionInterface() != nullptr
                   ? face->actionInterface()->actionNames()
                   : QStringList();
    }

    // Every notice heard since SetUp or the last clear, in the order it arrived.
    std::vector<Heard> heard;

private:
    // The listener replaced in SetUp, given back in TearDown.
    accessible_events::Listener previous_;
};

TEST_F(ScreenReader, TheListsReadOutTheirRowsWithTheTextsTheyShow) {
    // Two speed-dial entries, which become the contacts Ann Baker (201) and Bob Carter (202) that
    // the contacts tree lists below.
    StartExchange({{"files", {{"speeddial", "1,201,Ann Baker\r\n2,202,Bob Carter\r\n"}}}});
    StartConsole();
    SignIn();
    // A call of 20 seconds, which the call history's first row shows as "0:00:20".
    ReportCallRecord("\"Jon King\" 210@127.0.0.1", 1, 20);
    ReportVoiceMail();
    // On the console's own link, not the speed-dial download's that may be the newest.
    const std::optional<RecordedDocument> records = WaitSubscription(2);
    ASSERT_TRUE(records.has_value());
    // Ann's message is the conversation the messenger list shows and the reader later selects.
    ASSERT_TRUE(exchange.Notify(kCallService + "imarrived",
                                ArrivedIm("\"Ann\" <sip:201@127.0.0.1>", "Lunch at noon?", "6001"),
                                OnLinkOf(records)));
    // Four panes at most are open: the phone pane makes room for the speed dial.
    Frame().ShowPane(kPanePhone, false);
    Frame().ShowPane(kPaneSpeedDial, true);

    // One list as the reader meets it: the expected role of the list and of its first row, texts
    // each contained in that row's name, and a text its description contains; an empty description
    // text matches any description, since every string contains the empty string.
    struct ListCase {
        const char* what;
        // Fetched only when the case runs, after the panes above have been shown or hidden.
        std::function<QWidget*()> list;
        QAccessible::Role role;
        QAccessible::Role rowRole;
        std::vector<QString> inFirstRow;
        QString inDescription;
    };
    const ListCase cases[] = {
        {"call history",
         [&] { return History().List(); },
         QAccessible::List,
         QAccessible::ListItem,
         {"Jon King 210", "0:00:20"},
         "Caller: Jon King"},
        {"voice mail",
         [&] { return VoiceMail().List(); },
         QAccessible::List,
         QAccessible::ListItem,
         {"Ann 201", "0:00:03"},
         "Status: New"},
        {"conversations",
         [&] { return Messenger().MessageList(); },
         QAccessible::List,
         QAccessible::ListItem,
         {"Received", "Ann", "Lunch at noon?"},
         "Sender: Ann"},
        {"contacts",
         [&] { return Contacts().List()->Tree(); },
         QAccessible::Tree,
         // A tree item reaches a reader as a table cell, read by the rows under it.
         QAccessible::ListItem,
         {"Ann Baker"},
         ""},
    };
    // Each list must be reached with its role, its first row must point back to it as parent,
    // carry the expected texts, and cover a non-empty area on screen.
    for (const ListCase& row : cases) {
        SCOPED_TRACE(row.what);
        QAccessibleInterface* face = ReaderFace(row.list());
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), row.role);
        // Rows appear only after the exchange's notices have been processed, so the test waits for
        // the first one.
        ASSERT_TRUE(ProcessUntil([&] { return face->childCount() > 0; })) << "no rows";
        QAccessibleInterface* first = face->child(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->role(), row.rowRole);
        // The row must return the very interface of the list, so a reader moving up from a row
        // lands on the list it came from.
        EXPECT_EQ(first->parent(), face);
        for (const QString& text : row.inFirstRow) {
            EXPECT_TRUE(first->text(QAccessible::Name).contains(text))
                << first->text(QAccessible::Name).toStdString() << " lacks " << text.toStdString();
        }
        EXPECT_TRUE(first->text(QAccessible::Description).contains(row.inDescription))
            << first->text(QAccessible::Description).toStdString();
        EXPECT_FALSE(first->rect().isEmpty());
    }

    // The contacts tree lists each contact's numbers under it.
    QAccessibleInterface* contacts = ReaderFace(Contacts().List()->Tree());
    // The contacts are the tree's children in this order, so child(1) is Bob Carter, whose numbers
    // must include 202.
    EXPECT_EQ(ReaderChildNames(contacts), (std::vector<QString>{"Ann Baker", "Bob Carter"}));
    const std::vector<QString> numbers = ReaderChildNames(contacts->child(1));
    EXPECT_TRUE(std::any_of(numbers.begin(), numbers.end(),
                            [](const QString& name) { return name.contains("202"); }))
        << numbers.size() << " numbers, none 202";
    // A contact's numbers are list items under it, and the contact itself can be expanded to show
    // them.
    EXPECT_EQ(contacts->child(1)->child(0)->role(), QAccessible::ListItem);
    EXPECT_TRUE(contacts->child(1)->state().expandable);

    // The reader selects Ann's conversation through the list's table; addressed to her, the
    // messenger opens the conversation.
    QAccessibleInterface* conversations = ReaderFace(Messenger().MessageList());
    // The reader selects through the table interface; the test then checks the selection three
    // ways: the table's selected rows, the row's state, and the list's own selection, which must
    // be the first row's id.
    ASSERT_NE(conversations->tableInterface(), nullptr);
    ASSERT_TRUE(conversations->tableInterface()->selectRow(0));
    EXPECT_EQ(conversations->tableInterface()->selectedRows(), QList<int>{0});
    EXPECT_TRUE(conversations->child(0)->state().selected);
    auto& partners = static_cast<CMessageHistoryList&>(*Messenger().MessageList());
    ASSERT_EQ(partners.Selected(), std::optional<int64_t>(partners.Rows().front().id));
    // Addressing the messenger to the sender of the selected conversation fills the party list
    // with that conversation, here the one message from Ann.
    Messenger().AddressBox()->SetText(
        QString::fromStdString(partners.MessageRows().front().record.sender.address));
    QAccessibleInterface* conversation = ReaderFace(Messenger().PartyList());
    EXPECT_EQ(conversation->role(), QAccessible::List);
    ASSERT_TRUE(ProcessUntil([&] { return conversation->childCount() == 1; }));
    EXPECT_TRUE(conversation->child(0)->text(QAccessible::Name).contains("Lunch at noon?"))
        << conversation->child(0)->text(QAccessible::Name).toStdString();
}

TEST_F(ScreenReader, ARowKeepsItsInterfaceAsRowsComeAndAClickSelectsIt) {
    StartExchange();
    StartConsole();
    SignIn();
    ReportCallRecord("\"Jon King\" 210@127.0.0.1", 1, 20);
    CCallHistoryList& list = *History().List();
    QAccessibleInterface* face = ReaderFace(&list);
    // The first row's interface is taken once and kept, to see whether it survives the next row's
    // arrival.
    ASSERT_TRUE(ProcessUntil([&] { return face->childCount() == 1; }));
    QAccessibleInterface* jon = face->child(0);
    ASSERT_NE(jon, nullptr);

    // A later call comes first in the list; Jon's row moves down and stays the same object.
    heard.clear();
    ReportCallRecord("\"Kim Lee\" 211@127.0.0.1", 2, 5);
    ASSERT_TRUE(ProcessUntil([&] { return face->childCount() == 2; }));
    // Whichever index child() gives Jon's kept interface, indexOfChild must give the same, so the
    // two ways of finding a row agree.
    EXPECT_EQ(face->indexOfChild(jon), face->child(0) == jon ? 0 : 1);
    EXPECT_TRUE(jon->text(QAccessible::Name).contains("Jon King"));
    EXPECT_TRUE(HeardAbout(QAccessible::ObjectCreated, "Kim Lee")) << "the new row is heard";

    // A click on Jon's row selects it, as the reader hears.
    const int row = face->indexOfChild(jon);
    // The row's rect from Rows(), mapped by ScreenRect; its center is where the click lands.
    const QRect drawn = list.ScreenRect(list.Rows()[static_cast<size_t>(row)].rect);
    QTest::mouseClick(&list, Qt::LeftButton, {}, drawn.center());
    EXPECT_TRUE(jon->state().selected);
    EXPECT_EQ(face->tableInterface()->selectedRows(), QList<int>{row});
    EXPECT_TRUE(HeardAbout(QAccessible::Selection, "Jon King"));
    // With two rows, 1 - row is the other one, which must not be selected too.
    EXPECT_FALSE(face->child(1 - row)->state().selected);
}

TEST_F(ScreenReader, CardsTellPresenceAndCallsAndDoWhatADoubleClickDoes) {
    StartExchange();
    // Two of the watched numbers, 229 and 230, are park orbits; the operator's own extension 200
    // comes first in the card list, as the names below show.
    StartConsole({"201", "202", "229", "230"});
    SignIn({{"229", kExtCallPark}, {"230", kExtCallPark}});
    QAccessibleInterface* list = ReaderFace(&WatchView().List());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(ReaderChildNames(list),
              (std::vector<QString>{"200 Operator", "201 Ext 201", "202 Ext 202", "229 Ext 229",
                                    "230 Ext 230"}));
    EXPECT_EQ(list->child(1)->role(), QAccessible::ListItem);
    // indexOfChild and child() must agree on each card's place.
    EXPECT_EQ(list->indexOfChild(list->child(2)), 2);

    // An "Away" presence must reach the card's description and be heard as a description change
    // naming the card.
    ReportPresence("201", "Away");
    ASSERT_TRUE(ProcessUntil([&] { return Description(Card("201")).contains("Away"); }))
        << Description(Card("201")).toStdString();
    EXPECT_TRUE(HeardAbout(QAccessible::DescriptionChanged, "201 Ext 201"));
    // Dialog state 1 with partner 203: the description must say ringing and name the partner.
    ReportDialog("202", "5001", "203", 1);
    ASSERT_TRUE(ProcessUntil([&] { return Description(Card("202")).contains("Ringing"); }))
        << Description(Card("202")).toStdString();
    EXPECT_TRUE(Description(Card("202")).contains("203"));
    // A park orbit's call waits there: parked, not talking.
    ReportDialog("229", "5002", "204", 4);
    ASSERT_TRUE(ProcessUntil([&] { return Description(Card("229")).contains("Parked"); }))
        << Description(Card("229")).toStdString();
    EXPECT_FALSE(Description(Card("229")).contains("Talking"));

    // Each card offers what a double-click on it does now, and does it.
    struct ActionCase {
        const char* card;
        QString action;
        std::string logged;
    };
    // Each card offers exactly one action, chosen by its state: idle 201 is called, ringing 202 is
    // intercepted, orbit 229 holding a parked call is picked up, and the empty orbit 230 parks;
    // each action must write its own line to the log.
    const ActionCase cases[] = {
        {"201", "Call", "[MAIN] Make Call: Target:201 param:9"},
        {"202", "Intercept", "[MAIN] Intercept Call:"},
        {"229", "Pick up", "Pickup Call: ext = 229"},
        {"230", "Park", "Park Call: ext = 230"},
    };
    for (const ActionCase& row : cases) {
        SCOPED_TRACE(row.card);
        CHalyxCard* card = Card(row.card);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(Actions(card), QStringList{row.action});
        // The action is run by the name the card offers, as a reader would run it.
        ReaderFace(card)->actionInterface()->doAction(row.action);
        EXPECT_TRUE(ProcessUntil([&] { return Log().find(row.logged) != std::string::npos; }))
            << Log();
    }
    EXPECT_TRUE(Actions(Card("200")).isEmpty()) << "the own card takes no double-click";
}

TEST_F(ScreenReader, TheCaptionsButtonsArePushButtonsThatPress) {
    StartExchange();
    StartConsole();
    SignIn();
    QAccessibleInterface* frame = ReaderFace(&Frame());
    ASSERT_NE(frame, nullptr);
    // Five caption buttons come first, and the frame's own widgets follow, so there must be more
    // than five children.
    ASSERT_GT(frame->childCount(), 5);
    const std::vector<QString> names = {"Menu", "Hide in the System Tray", "Minimize", "Maximize",
                                        "Close"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[static_cast<size_t>(i)].toStdString());
        QAccessibleInterface* part = frame->child(i);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->text(QAccessible::Name), names[static_cast<size_t>(i)]);
        // Only the first part, the menu, is a menu button; the other four are push buttons.
        EXPECT_EQ(part->role(), i == 0 ? QAccessible::ButtonMenu : QAccessible::PushButton);
        EXPECT_EQ(part->parent(), frame);
        EXPECT_EQ(frame->indexOfChild(part), i);
        // Each button's area must lie within the frame, on its caption.
        EXPECT_TRUE(Frame().geometry().contains(part->rect())) << "on the caption";
        ASSERT_NE(part->actionInterface(), nullptr);
        EXPECT_TRUE(part->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
    }
    // The frame's own widgets follow the caption.
    EXPECT_EQ(frame->child(5)->object(), &Frame().Client());
    EXPECT_EQ(frame->indexOfChild(frame->child(5)), 5);

    QAccessibleInterface* maximize = frame->child(3);
    // Pressing Maximize maximizes the frame and renames the button "Restore Down", which the
    // reader hears as a name change; pressing it again restores the frame and the old name.
    maximize->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(ProcessUntil([&] { return Frame().IsMaximized(); }));
    EXPECT_EQ(maximize->text(QAccessible::Name), "Restore Down");
    EXPECT_TRUE(HeardAbout(QAccessible::NameChanged, "Restore Down"));
    maximize->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(ProcessUntil([&] { return !Frame().IsMaximized(); }));
    EXPECT_EQ(maximize->text(QAccessible::Name), "Maximize");

    // The menu opens as a right click on the caption opens it.
    QStringList shown;
    // With a zero interval the timer fires on each pass of the event loop while the menu is being
    // opened; until a popup is active it does nothing, and once one is, it records the popup's
    // action texts and closes it so the test does not stay with an open menu.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        for (QAction* action : menu->actions()) {
            shown.append(action->text());
        }
        menu->close();
    });
    probe.start(0);
    frame->child(0)->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(ProcessUntil([&] { return !shown.isEmpty(); })) << "no menu opened";
    // The texts are compared as QAction gives them, with the ampersand of the mnemonic.
    EXPECT_TRUE(shown.contains("E&xit")) << shown.join(" | ").toStdString();
}

TEST_F(ScreenReader, ScrollBarsAndSplittersTellAndTakeTheirValues) {
    StartExchange();
    // Enough cards that the container needs its scroll bar, which the test waits to see.
    StartConsole(Extensions(201, 240));
    SignIn();
    CCardContainerWnd& container = WatchView().Container();
    ASSERT_TRUE(ProcessUntil([&] { return container.Bar().isVisible(); }));

    QAccessibleInterface* bar = ReaderFace(&container.Bar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::ScrollBar);
    QAccessibleValueInterface* value = bar->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 0);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    const int last = value->maximumValue().toInt();
    ASSERT_GT(last, 0);
    // Setting the maximum through the value interface must move the bar itself, scroll the card
    // list with it, and be heard as a value change naming the bar.
    value->setCurrentValue(last);
    EXPECT_TRUE(ProcessUntil([&] { return container.Bar().GetPos() == last; }));
    EXPECT_EQ(value->currentValue().toInt(), last);
    EXPECT_EQ(WatchView().List().ScrollPosition(), last) << "the cards scrolled with it";
    EXPECT_TRUE(HeardAbout(QAccessible::ValueChanged, bar->text(QAccessible::Name)));

    FrameClientArea& client = Frame().Client();
    int splitters = 0;
    // Only visible splitters are checked, and at least one must be.
    for (int i = 0; i < PaneLayoutRules::kSplitterCount; ++i) {
        CHalyxSplitter& splitter = *client.Splitter(i);
        if (!splitter.isVisible()) {
            continue;
        }
        SCOPED_TRACE("splitter " + std::to_string(i));
        ++splitters;
        QAccessibleInterface* face = ReaderFace(&splitter);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::Splitter);
        QAccessibleValueInterface* position = face->valueInterface();
        ASSERT_NE(position, nullptr);
        const int now = position->currentValue().toInt();
        // A horizontal splitter's value is its y, any other's its x.
        EXPECT_EQ(now, splitter.Orientation() == CHalyxSplitter::kHorizontal ? splitter.y()
                                                                             : splitter.x());
        const int low = position->minimumValue().toInt();
        const int high = position->maximumValue().toInt();
        EXPECT_LE(low, now);
        EXPECT_GE(high, now);
        // Moves 20 pixels forward unless that passes the maximum, otherwise 20 back: at 300 with a
        // maximum of 310 it goes to 280, which must still not be below the minimum.
        const int to = now + 20 <= high ? now + 20 : now - 20;
        ASSERT_GE(to, low);
        // Cleared so the value notice checked below comes from this move only.
        heard.clear();
        position->setCurrentValue(to);
        ASSERT_TRUE(ProcessUntil([&] { return splitter.Position() == to; }));
        EXPECT_TRUE(HeardAbout(QAccessible::ValueChanged, "Splitter"));
        // The panes beside it were laid out again where it stands now.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(position->currentValue().toInt(), to);
    }
    EXPECT_GT(splitters, 0);
}

TEST_F(ScreenReader, EveryTextBoxHasANameAndEveryLabelIsStaticTextWithItsText) {
    StartExchange();
    StartConsole();
    SignIn();
    int boxes = 0;
    // The walk covers the whole tree under the frame; every editable text found must have a name,
    // and not the generic "Text box".
    ReaderWalk(ReaderFace(&Frame()), [&](QAccessibleInterface& face) {
        if (face.role() != QAccessible::EditableText) {
            return;
        }
        ++boxes;
        const QString name = face.text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << face.object()->objectName().toStdString();
        EXPECT_NE(name, "Text box") << face.object()->objectName().toStdString();
    });
    EXPECT_GE(boxes, 4) << "the number, the address, the message and the search";
    CAddressTextBox* number = Dialer().findChild<CAddressTextBox*>("dialerAddress");
    ASSERT_NE(number, nullptr);
    // The name is read from the inner edit that the number box wraps, the one the reader meets.
    EXPECT_EQ(ReaderFace(number->Inner())->text(QAccessible::Name), "Phone number");

    const QList<CLabel*> labels = Frame().findChildren<CLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    // Every label under the frame reads as static text, and a label that shows text is named by
    // it; an empty label is not checked for its name.
    for (CLabel* label : labels) {
        SCOPED_TRACE(label->objectName().toStdString());
        QAccessibleInterface* face = ReaderFace(label);
        EXPECT_EQ(face->role(), QAccessible::StaticText);
        if (!label->Text().isEmpty()) {
            EXPECT_EQ(face->text(QAccessible::Name), label->Text());
        }
    }
    auto* status = Dialer().findChild<CLabel*>("dialerStatus");
    ASSERT_NE(status, nullptr);
    // After sign-in the dialer's status shows some text, and the reader's name for it is that same
    // text.
    EXPECT_FALSE(status->Text().isEmpty());
    EXPECT_EQ(ReaderFace(status)->text(QAccessible::Name), status->Text());
}

}  // namespace
