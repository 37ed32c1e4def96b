#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <string>

#include "ProgramFixture.h"
#include "callcontrol/CdrEvent.h"
#include "calls/CCallManager.h"
#include "contacts/CContactStore.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CHalyxDialer.h"
#include "frame/CDragDropMgr.h"
#include "frame/CMainFrame.h"
#include "frame/FrameClientArea.h"
#include "lists/CHalyxContactsTreeCtrl.h"
#include "paneids/PaneKind.h"
#include "panes/CHalyxContactsWnd.h"
#include "panes/CHalyxHistory.h"
#include "panes/CHalyxMessengerWnd.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "platform/Picture.h"
#include "profile/WinProfile.h"
#include "router/RoutedDialer.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

namespace {

ContactFieldMap Person(const std::string& first, const std::string& number) {
    ContactFieldMap map;
    map["FirstName"] = {0, first};
    map["LastName"] = {0, "Lee"};
    map["Home:"] = {1, number};
    return map;
}

// The whole console, signed in, with the history, voice-mail and contacts panes open beside the
// phone and the messenger: numbers dragged out of the lists land in their boxes.
class PaneDrag : public WholeProgram {
protected:
    void SetUp() override {
        StartExchange();
        StartConsole();
        SignIn();
        frame = &Frame();
        store = app->GetProfile()->GetContactStore();
        ASSERT_NE(store, nullptr);
        frame->resize(1100, 800);
        frame->ShowPane(kPaneSendIm, true);
        dialer = &Dialer();
        messenger = &Messenger();
        history = &History();
        voiceMail = &VoiceMail();
        contacts = &Contacts();
        // The own phone is online: the phone pane takes numbers.
        HudLine* line = frame->CallManager()->FindLine(0);
        ASSERT_TRUE(line != nullptr && line->ownPhone != nullptr);
        line->ownPhone->status = "Online";
        line->ownPhone->presenceSubscribed = 1;
        dialer->UpdateLineStatus(8, true);
        ASSERT_EQ(dialer->LineStatus(), RoutedDialer::kLineReady);
    }

    static void Send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }

    // Presses at a point of the source, drags past the drag distance and releases over the
    // middle of the target; the source keeps the mouse throughout, as Qt's implicit grab does.
    void DragOnto(QWidget* source, QPoint from, QWidget* target) {
        ASSERT_TRUE(target->isVisible());
        const QPoint over = source->mapFromGlobal(target->mapToGlobal(target->rect().center()));
        Send(source, QEvent::MouseButtonPress, from, Qt::LeftButton);
        Send(source, QEvent::MouseMove, from + QPoint(30, 0), Qt::LeftButton);
        Send(source, QEvent::MouseMove, over, Qt::LeftButton);
        dragged = frame->DragDrop().GetState() == CDragDropMgr::kDragging;
        allowed = frame->DragDrop().IsAllowedCursor();
        // The number moves, never the pane that holds the list.
        paneDragged = false;
        for (CConsoleWndBase* pane : frame->Client().Panes()) {
            paneDragged = paneDragged || pane->IsDragging();
        }
        Send(source, QEvent::MouseButtonRelease, over, Qt::NoButton);
    }

    // What the phone and the messenger were handed.
    std::string DialerNumber() const {
        return dialer->findChild<CAddressTextBox*>("dialerAddress")->Text().toStdString();
    }
    QString MessengerNumber() const { return messenger->AddressBox()->Text(); }

    CMainFrame* frame = nullptr;
    CContactStore* store = nullptr;
    CHalyxDialer* dialer = nullptr;
    CHalyxMessengerWnd* messenger = nullptr;
    CHalyxHistory* history = nullptr;
    CHalyxVoiceMailWnd* voiceMail = nullptr;
    CHalyxContactsWnd* contacts = nullptr;
    bool dragged = false;
    bool allowed = false;
    bool paneDragged = false;
};

TEST_F(PaneDrag, CallAndVoiceMailRowsDragTheirPartysNumber) {
    frame->ShowPane(kPaneHistory, true);
    CdrEvent cdr;
    // Ann called the operator.
    cdr.From = "\"Ann\" 201@pbx";
    cdr.To = "200";
    cdr.kind = 1;
    cdr.StartTime = 1700000000;
    history->OnCdrArrived(cdr);
    CHalyxHistoryList* calls = history->List();
    ASSERT_EQ(calls->Rows().size(), 1u);
    const QPoint row = QPoint(60, calls->Rows()[0].rect.top + 3);

    DragOnto(calls, row, dialer);
    EXPECT_TRUE(dragged);
    EXPECT_TRUE(allowed);
    EXPECT_FALSE(paneDragged);
    EXPECT_EQ(DialerNumber(), "201");
    EXPECT_FALSE(calls->IsDragRunning());  // the pop-ups come back after the drop
    EXPECT_EQ(frame->DragDrop().GetState(), CDragDropMgr::kIdle);

    // The exchange drops the link: the target refuses, the drop is ignored, the list still
    // comes back. Signed in again, the console takes numbers again.
    const CCallManager& manager = *frame->CallManager();
    ASSERT_TRUE(CloseConsoleLink());
    ASSERT_TRUE(ProcessUntil([&] { return manager.Connection().IsDisconnected(); }));
    DragOnto(calls, row, messenger);
    EXPECT_TRUE(dragged);
    EXPECT_FALSE(allowed);
    EXPECT_EQ(MessengerNumber(), "");
    EXPECT_FALSE(calls->IsDragRunning());
    SignIn();
    ASSERT_TRUE(manager.Connection().IsConnected());

    frame->ShowPane(kPaneVoicemail, true);
    VoiceMailInfo mail;
    mail.msgId = 7;
    mail.type = 1;
    mail.startTime = 1700000000;
    mail.owner = "\"Bob\" 305@pbx";
    voiceMail->OnVMListArrived({mail});
    CHalyxHistoryList* mails = voiceMail->List();
    ASSERT_EQ(mails->Rows().size(), 1u);
    DragOnto(mails, QPoint(40, mails->Rows()[0].rect.top + 3), messenger);
    EXPECT_EQ(MessengerNumber(), "305");
    EXPECT_FALSE(mails->IsDragRunning());
}

TEST_F(PaneDrag, ContactNumbersDragAndPicturesAreRefusedByThePanes) {
    store->AddContact(Person("Ann", "555"), CContactStore::kOutlookSource);
    CHalyxContact& ann = *store->GetSource(CContactStore::kOutlookSource).front();
    ann.picture = Picture::Canvas(60, 50, 0xCC0000);
    ann.thumbnail = Picture::Canvas(32, 26, 0xCC0000);
    ann.pictureLoaded = 1;
    // Four panes at most are open: the voice mail makes room for the contacts.
    frame->ShowPane(kPaneVoicemail, false);
    frame->ShowPane(kPaneContacts, true);
    ASSERT_TRUE(contacts->isVisible());
    CHalyxContactsTreeCtrl* tree = contacts->List()->Tree();
    ASSERT_EQ(tree->Rows().size(), 1u);

    // Open Ann, then drag her number onto the messenger.
    const Rect name = ann.displayNameRect;
    QTest::mouseClick(tree, Qt::LeftButton, {}, QPoint(name.left + 40, name.top + 5));
    ASSERT_EQ(ann.expanded, 1);
    const Rect number = ann.phoneEntries[0].rect;
    DragOnto(tree, QPoint(number.left + 2, number.top + 3), messenger);
    EXPECT_TRUE(dragged);
    EXPECT_FALSE(paneDragged);
    EXPECT_EQ(MessengerNumber(), "555");
    EXPECT_TRUE(tree->HoverPopupsEnabled());

    // Her picture drags as a picture: a pane refuses it and the drop puts nothing there.
    const Rect picture = ann.pictureRect;
    ASSERT_GT(picture.right, picture.left);
    DragOnto(tree, QPoint(picture.left + 3, picture.top + 3), dialer);
    EXPECT_TRUE(dragged);
    EXPECT_FALSE(allowed);
    EXPECT_EQ(DialerNumber(), "");
    EXPECT_EQ(ann.expanded, 1);  // a press on the picture leaves the contact open
    EXPECT_TRUE(tree->HoverPopupsEnabled());
}

}  // namespace
