/*
 * Drives drag and drop between the console's panes through a real CMainFrame built over a
 * throwaway app directory. Rows of the call history, voice-mail and contacts lists are dragged
 * onto a dialer and a messenger that only record the numbers they receive. SetUp builds the app,
 * sets the own phone, hands the frame a PaneFactory, shows the messenger and signs in. TearDown
 * signs out before it destroys the frame and then the app. DragOnto sends synthetic mouse events
 * to the source and samples the drag manager while over the target, before the release.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "calls/CCallManager.h"
#include "calls/CdrEvent.h"
#include "panes/CHalyxContactsWnd.h"
#include "panes/CHalyxHistory.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "platform/Picture.h"
#include "shell/CDragDropMgr.h"
#include "shell/CHalyxApp.h"
#include "shell/CMainFrame.h"
#include "shell/CPlaceholderPane.h"
#include "shell/FrameClientArea.h"
#include "shell/PaneKind.h"
#include "shell/RoutedDialer.h"
#include "store/CContactStore.h"
#include "store/HudConfig.h"
#include "store/WinConfig.h"
#include "store/WinProfile.h"
#include "support/LinkSignals.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ThrowawayApp.h"
#include "views/CHalyxContactsTreeCtrl.h"

namespace {

// A dialer or messenger that keeps the numbers it is handed.
// A pane that records the numbers it gets; as the dialer its line is ready.
class NumberPane final : public CPlaceholderPane, public RoutedDialer {
public:
    explicit NumberPane(int kind) : CPlaceholderPane(kind) {}
    // Each accepted drop appends one number; returning 1 reports the number as taken. The other
    // RoutedDialer overrides do nothing, and LineStatus always reports the line as ready.
    int SetPhoneNumber(const std::string& number, const std::string&, int) override {
        numbers.push_back(number);
        return 1;
    }
    int32_t LineStatus() const override { return kLineReady; }
    void MakeCall(int) override {}
    void CallEnteredNumber() override {}
    void MakeBargeinCall(const std::string&, int) override {}
    int32_t GetActiveGuiID() const override { return 0; }
    std::vector<std::string> numbers;
};

// Contact fields for a person named first plus "Lee", with one "Home:" number.
ContactFieldMap Person(const std::string& first, const std::string& number) {
    ContactFieldMap map;
    map["FirstName"] = {0, first};
    map["LastName"] = {0, "Lee"};
    map["Home:"] = {1, number};
    return map;
}

// The console's frame with the history, voice-mail and contacts panes open beside a dialer and
// a messenger that record what is dropped on them.
class PaneDrag : public ::testing::Test {
protected:
    // InitInstance must succeed before the profile exists. The own phone "100" lets a call record
    // from 100 read as outgoing, so the party dragged from it is the other side.
    void SetUp() override {
        app = std::make_unique<CHalyxApp>(ThrowawayAppSetup(dir.path().toStdString()));
        ASSERT_TRUE(app->InitInstance());
        WinProfile* profile = app->GetProfile();
        ASSERT_NE(profile, nullptr);
        HudConfig& own = profile->GetConfig()->GetHudConfig();
        own.queueSipPhone = "100";
        own.ownFullName = "100";
        store = profile->GetContactStore();
        ASSERT_NE(store, nullptr);

        PaneFactory panes;
        // The factory lambdas keep raw pointers to panes the frame will own. These pointers stay
        // valid only until frame.reset() in TearDown.
        panes.dialer = [this](CMainFrame&) {
            auto made = std::make_unique<NumberPane>(kPanePhone);
            dialer = made.get();
            return made;
        };
        panes.messenger = [this](CMainFrame&) {
            auto made = std::make_unique<NumberPane>(kPaneSendIm);
            messenger = made.get();
            return made;
        };
        panes.history = [profile](CMainFrame& frame) -> std::unique_ptr<CConsoleWndBase> {
            auto pane = std::make_unique<CHalyxHistory>(profile->GetHistoryManager(),
                                                        &profile->GetConfig()->GetHudConfig());
            // A pane whose Create fails comes back as nullptr instead of a half-built window.
            return pane->Create(frame.Handle()) ? std::move(pane) : nullptr;
        };
        panes.voiceMail = [profile](CMainFrame& frame) -> std::unique_ptr<CConsoleWndBase> {
            auto pane = std::make_unique<CHalyxVoiceMailWnd>(profile->GetVoiceMailFolder());
            return pane->Create(frame.Handle()) ? std::move(pane) : nullptr;
        };
        panes.contacts = [profile](CMainFrame& frame) -> std::unique_ptr<CConsoleWndBase> {
            auto pane = std::make_unique<CHalyxContactsWnd>(profile->GetContactStore());
            return pane->Create(&profile->GetLayout(), frame.Handle()) ? std::move(pane) : nullptr;
        };
        frame = std::make_unique<CMainFrame>(*app, panes);
        ASSERT_TRUE(frame->Create());
        frame->resize(1100, 800);
        frame->show();
        // DragOnto asserts that its target is visible, so the messenger pane has to be shown.
        frame->ShowPane(kPaneSendIm, true);
        // These casts rely on the factory above having built exactly these pane types.
        history = static_cast<CHalyxHistory*>(frame->HistoryPane());
        voiceMail = static_cast<CHalyxVoiceMailWnd*>(frame->VoiceMailPane());
        contacts = static_cast<CHalyxContactsWnd*>(frame->ContactsPane());
        // The panes are signed in from the start; the first drag test shows that a signed-out
        // target refuses drops.
        SignIn();
    }

    void TearDown() override {
        // frame is null when SetUp failed before creating it, and signing out then would
        // dereference it.
        if (frame) {
            SignOut();
        }
        frame.reset();
        // ExitInstance runs only after the frame and its panes are gone.
        app->ExitInstance();
        app.reset();
    }

    // The call manager's link as its own signals change it (no exchange behind it).
    void SignIn() {
        // The link change is posted as a signal, so events are pumped until the connection reports
        // connected. The ASSERT fails if ProcessUntil gives up.
        ASSERT_TRUE(test_support::PostSignedIn(*frame->CallManager()));
        ASSERT_TRUE(QtTestApp::ProcessUntil(
            [this] { return frame->CallManager()->Connection().IsConnected(); }));
    }
    void SignOut() {
        ASSERT_TRUE(test_support::PostLinkEnded(*frame->CallManager()));
        ASSERT_TRUE(QtTestApp::ProcessUntil(
            [this] { return frame->CallManager()->Connection().IsDisconnected(); }));
    }

    void Send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
        // LeftButton is the button that caused the event, and buttons is the state after it. A
        // release therefore passes NoButton here, as Qt itself reports it.
        QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }

    // Presses at a point of the source, drags past the drag distance and releases over the
    // middle of the target; the source keeps the mouse throughout, as Qt's implicit grab does.
    void DragOnto(QWidget* source, QPoint from, QWidget* target) {
        ASSERT_TRUE(target->isVisible());
        // Every event goes to the source, so the target's centre is mapped into the source's own
        // coordinates.
        const QPoint over = source->mapFromGlobal(target->mapToGlobal(target->rect().center()));
        Send(source, QEvent::MouseButtonPress, from, Qt::LeftButton);
        Send(source, QEvent::MouseMove, from + QPoint(30, 0), Qt::LeftButton);
        Send(source, QEvent::MouseMove, over, Qt::LeftButton);
        // These values are sampled before the release, because the release ends the drag and
        // returns the manager to kIdle.
        dragged = frame->DragDrop().GetState() == CDragDropMgr::kDragging;
        allowed = frame->DragDrop().IsAllowedCursor();
        // The number moves, never the pane that holds the list.
        paneDragged = false;
        for (CConsoleWndBase* pane : frame->Client().Panes()) {
            paneDragged = paneDragged || pane->IsDragging();
        }
        Send(source, QEvent::MouseButtonRelease, over, Qt::NoButton);
    }

    QTemporaryDir dir;
    std::unique_ptr<CHalyxApp> app;
    std::unique_ptr<CMainFrame> frame;
    CContactStore* store = nullptr;
    NumberPane* dialer = nullptr;
    NumberPane* messenger = nullptr;
    CHalyxHistory* history = nullptr;
    CHalyxVoiceMailWnd* voiceMail = nullptr;
    CHalyxContactsWnd* contacts = nullptr;
    bool dragged = false;
    bool allowed = false;
    bool paneDragged = false;
};

// The record runs from the own phone 100 to "Ann" 201@pbx. Its party is therefore the callee, and
// the number dropped is "201", without name or host.
TEST_F(PaneDrag, CallAndVoiceMailRowsDragTheirPartysNumber) {
    frame->ShowPane(kPaneHistory, true);
    CdrEvent cdr;
    cdr.From = "100";
    cdr.To = "\"Ann\" 201@pbx";
    cdr.kind = 1;
    cdr.StartTime = 1700000000;
    history->OnCdrArrived(cdr);
    CHalyxHistoryList* calls = history->List();
    ASSERT_EQ(calls->Rows().size(), 1u);
    // The press lands 60 pixels in and 3 below the row's top, inside the first row.
    const QPoint row = QPoint(60, calls->Rows()[0].rect.top + 3);

    DragOnto(calls, row, dialer);
    EXPECT_TRUE(dragged);
    EXPECT_TRUE(allowed);
    EXPECT_FALSE(paneDragged);
    EXPECT_EQ(dialer->numbers, std::vector<std::string>{"201"});
    EXPECT_EQ(calls->dragRunning, 0);  // the pop-ups come back after the drop
    EXPECT_EQ(frame->DragDrop().GetState(), CDragDropMgr::kIdle);

    // Not connected: the target refuses, the drop is ignored, the list still comes back.
    SignOut();
    DragOnto(calls, row, messenger);
    EXPECT_TRUE(dragged);
    EXPECT_FALSE(allowed);
    EXPECT_TRUE(messenger->numbers.empty());
    EXPECT_EQ(calls->dragRunning, 0);
    SignIn();

    frame->ShowPane(kPaneVoicemail, true);
    VoiceMailInfo mail;
    mail.msgId = 7;
    mail.type = 1;
    mail.startTime = 1700000000;
    // The owner's number is what gets dragged: "305", without the quoted name or the host.
    mail.owner = "\"Bob\" 305@pbx";
    voiceMail->OnVMListArrived({mail});
    CHalyxHistoryList* mails = voiceMail->List();
    ASSERT_EQ(mails->Rows().size(), 1u);
    DragOnto(mails, QPoint(40, mails->Rows()[0].rect.top + 3), messenger);
    EXPECT_EQ(messenger->numbers, std::vector<std::string>{"305"});
    EXPECT_EQ(mails->dragRunning, 0);
}

// Ann gets a picture and a thumbnail so that her opened entry has a pictureRect to press on.
TEST_F(PaneDrag, ContactNumbersDragAndPicturesAreRefusedByThePanes) {
    store->AddContact(Person("Ann", "555"), CContactStore::kOutlookSource);
    CHalyxContact& ann = *store->GetSource(CContactStore::kOutlookSource).front();
    ann.picture = Picture::Canvas(60, 50, 0xCC0000);
    ann.thumbnail = Picture::Canvas(32, 26, 0xCC0000);
    ann.pictureLoaded = 1;
    frame->ShowPane(kPaneContacts, true);
    ASSERT_TRUE(contacts->isVisible());
    CHalyxContactsTreeCtrl* tree = contacts->List()->Tree();
    ASSERT_EQ(tree->Rows().size(), 1u);

    // Open Ann, then drag her number onto the messenger.
    const Rect name = ann.displayNameRect;
    // Clicking inside the name opens Ann. Her number's rect is read only after that click.
    QTest::mouseClick(tree, Qt::LeftButton, {}, QPoint(name.left + 40, name.top + 5));
    ASSERT_EQ(ann.expanded, 1);
    const Rect number = ann.phoneEntries[0].rect;
    DragOnto(tree, QPoint(number.left + 2, number.top + 3), messenger);
    EXPECT_TRUE(dragged);
    EXPECT_FALSE(paneDragged);
    EXPECT_EQ(messenger->numbers, std::vector<std::string>{"555"});
    // The hover pop-ups must be back on after a drop from the tree.
    EXPECT_TRUE(tree->HoverPopupsEnabled());

    // Her picture drags as a picture: a pane refuses it and the drop puts nothing there.
    const Rect picture = ann.pictureRect;
    ASSERT_GT(picture.right, picture.left);
    DragOnto(tree, QPoint(picture.left + 3, picture.top + 3), dialer);
    EXPECT_TRUE(dragged);
    EXPECT_FALSE(allowed);
    EXPECT_TRUE(dialer->numbers.empty());
    EXPECT_EQ(ann.expanded, 1);  // a press on the picture leaves the contact open
    EXPECT_TRUE(tree->HoverPopupsEnabled());
}

}  // namespace
