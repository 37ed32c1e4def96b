// The pop-ups of the running console: those that follow the pointer close however the pointer
// leaves their owner, and the frame takes every pop-up of its own along when it moves, is
// maximized, deactivated or hidden.
#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <string>

#include "ProgramFixture.h"
#include "callcontrol/CdrEvent.h"
#include "calls/CCallManager.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CHalyxWatchView.h"
#include "controls/CPopupInfoWnd.h"
#include "dialer/CDialPadWnd.h"
#include "dialer/CHalyxDialer.h"
#include "frame/CMainFrame.h"
#include "frame/FrameMenus.h"
#include "panes/CHalyxHistory.h"
#include "panes/CHalyxMessengerWnd.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "popups/PictureImage.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "support/qt/PlacedPointer.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

namespace {

// The program's pop-up of that name while it is on the screen, else null.
CPopupInfoWnd* Shown(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name && window->isVisible()) {
            return qobject_cast<CPopupInfoWnd*>(window);
        }
    }
    return nullptr;
}

// A move of the pointer over a widget, where the pointer has been placed.
void MoveOver(QWidget& widget, const QPoint& local) {
    QMouseEvent move(QEvent::MouseMove, local, widget.mapToGlobal(local), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

class Popups : public WholeProgram {
protected:
    void SetUp() override {
        pointerSource = &pointer;
        StartExchange();
        StartConsole();
        SignIn();
    }

    // One pop-up that follows the pointer: how the pointer opens it over its owner, and the
    // owner's look at where the pointer went (its watch timer).
    struct Follower {
        const char* name;
        std::function<void()> open;
        std::function<void()> look;
    };

    Follower HistoryRow(const std::string& from = "201@127.0.0.1") {
        return {"CallHistoryPopup",
                [this, from] {
                    CdrEvent missed;
                    missed.kind = 2;
                    missed.From = from;
                    missed.To = std::to_string(kOperator);
                    // Each later than the last: the newest row is the first.
                    missed.StartTime =
                        1700000000 + static_cast<int64_t>(History().List()->Rows().size());
                    History().OnCdrArrived(missed);
                    CCallHistoryList& list = *History().List();
                    ASSERT_FALSE(list.Rows().empty());
                    const Rect& row = list.Rows().front().rect;
                    RestOn(list, QPoint((row.left + row.right) / 2, (row.top + row.bottom) / 2));
                    list.OnTimer(CHalyxHistoryList::kTimerHover);
                },
                [this] { History().List()->OnTimer(CHalyxHistoryList::kTimerPointerWatch); }};
    }

    Follower VoiceMailRow() {
        return {"VoiceMailPopup",
                [this] {
                    VoiceMailInfo message;
                    message.msgId = 7;
                    message.type = 1;
                    message.startTime = 1797101978;
                    message.duration = 12;
                    message.owner = "\"Ann\" 201@127.0.0.1";
                    VoiceMail().OnVMListArrived({message});
                    CVoiceMailList& list = *VoiceMail().List();
                    ASSERT_FALSE(list.Rows().empty());
                    const Rect& row = list.Rows().front().rect;
                    // On the caller, not on the icons at the right.
                    RestOn(list, QPoint(row.left + 20, (row.top + row.bottom) / 2));
                    list.OnTimer(CHalyxHistoryList::kTimerHover);
                },
                [this] { VoiceMail().List()->OnTimer(CHalyxHistoryList::kTimerPointerWatch); }};
    }

    Follower CardPicture() {
        return {"contactInfo",
                [this] {
                    WatchedPhone& phone = *Phone("201");
                    HudConfig& hud = app->GetProfile()->GetConfig()->GetHudConfig();
                    WatchExtension* entry = hud.FindWatchExtension("201");
                    ASSERT_NE(entry, nullptr);
                    QImage picture(60, 80, QImage::Format_RGB32);
                    picture.fill(Qt::darkGreen);
                    std::string error;
                    ASSERT_TRUE(
                        entry->SetPictureFromImage(PictureFromImage(picture, error).get(), error))
                        << error;
                    phone.picture = entry->picture;
                    phone.thumbnail = entry->thumbnail;
                    WatchView().RenderCard(phone);
                    CHalyxCard* card = WatchView().List().FindCard(phone);
                    ASSERT_NE(card, nullptr);
                    ASSERT_FALSE(card->ThumbnailArea().isNull());
                    RestOn(*card, card->ThumbnailArea().center());
                    WatchView().List().OnTimer(CCardListCtrl::kHoverTimer);
                },
                [this] { WatchView().List().OnTimer(CCardListCtrl::kPointerWatchTimer); }};
    }

    // The pointer comes to rest at a point of the widget.
    void RestOn(QWidget& widget, const QPoint& local) {
        pointer.At(widget.mapToGlobal(local));
        MoveOver(widget, local);
    }

    // The settings sheet opens over the frame; while it is open the pointer jumps onto it and
    // the owner looks; then the sheet is cancelled. Whether the pop-up was still there while
    // the sheet was open.
    bool ShownOverTheSettingsSheet(const Follower& follower) {
        bool looked = false;
        bool shown = true;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (sheet == nullptr || !sheet->isVisible()) {
                return;
            }
            probe.stop();
            pointer.At(sheet->mapToGlobal(sheet->rect().center()));
            follower.look();
            shown = Shown(follower.name) != nullptr;
            looked = true;
            sheet->reject();
        });
        probe.start(0);
        QTimer::singleShot(0, &Frame(), [this] { Frame().OnCommand(kCmdSettingsSheet); });
        EXPECT_TRUE(ProcessUntil([&] {
            return looked && QApplication::activeModalWidget() == nullptr;
        })) << "the settings sheet never opened";
        return shown;
    }

    PlacedPointer pointer;
};

TEST_F(Popups, APopupThatFollowsThePointerClosesHoweverThePointerLeavesItsOwner) {
    const Follower followers[] = {HistoryRow(), VoiceMailRow(), CardPicture()};
    for (const Follower& follower : followers) {
        SCOPED_TRACE(follower.name);
        // A pointer that rests where it opened the pop-up keeps it.
        follower.open();
        ASSERT_NE(Shown(follower.name), nullptr);
        follower.look();
        EXPECT_NE(Shown(follower.name), nullptr);

        // Jumps: no leave, no move over the owner's edge, only the pointer somewhere else.
        pointer.At(Dialer().mapToGlobal(Dialer().rect().center()));
        follower.look();
        EXPECT_EQ(Shown(follower.name), nullptr) << "onto another pane";

        follower.open();
        ASSERT_NE(Shown(follower.name), nullptr);
        pointer.At(QPoint(-4000, -4000));
        follower.look();
        EXPECT_EQ(Shown(follower.name), nullptr) << "off every window of the console";

        follower.open();
        ASSERT_NE(Shown(follower.name), nullptr);
        EXPECT_FALSE(ShownOverTheSettingsSheet(follower)) << "onto the settings sheet";
        QApplication::setActiveWindow(&Frame());
    }
}

// A row's tip names the party as the row does, by its name and the number a call back dials:
// the exchange's host in the party's address is nothing the operator reads anywhere else.
TEST_F(Popups, ARowsTipShowsThePartyAsTheRowDoesWithoutTheExchangesHost) {
    struct Case {
        const char* from;
        std::vector<std::string> party;  // the tip's lines of the caller
    };
    const Case cases[] = {{"\"Ann\" 201@127.0.0.1", {"Ann", "201"}}, {"202@127.0.0.1", {"202"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        HistoryRow(c.from).open();
        const CPopupInfoWnd* tip = Shown("CallHistoryPopup");
        ASSERT_NE(tip, nullptr);
        std::vector<std::string> values;
        for (const PopupInfoLine& line : tip->Lines()) {
            values.push_back(line.value);
            EXPECT_EQ(line.value.find('@'), std::string::npos) << line.value;
        }
        // Type, status, then the caller.
        ASSERT_GE(values.size(), 2 + c.party.size());
        EXPECT_EQ(std::vector<std::string>(values.begin() + 2,
                                           values.begin() + 2 + static_cast<long>(c.party.size())),
                  c.party);
        pointer.At(QPoint(-4000, -4000));
        History().List()->OnTimer(CHalyxHistoryList::kTimerPointerWatch);
        ASSERT_EQ(Shown("CallHistoryPopup"), nullptr);
    }
}

TEST_F(Popups, TheFrameTakesItsPopupsAlongWhenItMovesIsMaximizedDeactivatedOrHidden) {
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<void()> undo;
    };
    const QRect place = Frame().geometry();
    const auto caption = [this](QEvent::Type type, const QPoint& global) {
        const QPoint local(300, 15);
        QMouseEvent event(type, local, global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&Frame(), &event);
    };
    QWidget elsewhere;
    elsewhere.setGeometry(0, 0, 50, 50);
    const Case cases[] = {
        {"the caption dragged",
         [&] {
             const QPoint start = Frame().mapToGlobal(QPoint(300, 15));
             caption(QEvent::MouseButtonPress, start);
             caption(QEvent::MouseMove, start + QPoint(40, 25));
             caption(QEvent::MouseButtonRelease, start + QPoint(40, 25));
         },
         [&] { Frame().setGeometry(place); }},
        // The desktop moves it (its keys for a window, a drag with Alt): the pointer does not
        // move over the console, and the row's tip would stay behind, over another row.
        {"moved by the desktop",
         [&] {
             const QPoint from = Frame().pos();
             Frame().move(from + QPoint(40, 25));
             ASSERT_TRUE(ProcessUntil([&] { return Frame().pos() != from; }));
         },
         [&] { Frame().setGeometry(place); }},
        {"maximized", [&] { Frame().ToggleMaximize(); }, [&] { Frame().ToggleMaximize(); }},
        {"another window activated",
         [&] {
             elsewhere.show();
             QApplication::setActiveWindow(&elsewhere);
             ASSERT_TRUE(ProcessUntil([&] { return !Frame().isActiveWindow(); }));
         },
         [&] { elsewhere.hide(); }},
        {"hidden in the tray", [&] { Frame().HideInTray(); },
         [&] {
             if (Frame().IsHiddenInTray()) {
                 Frame().OnShowHide();
             }
             Frame().showNormal();
         }},
    };
    // The own phone is online: the dialer offers its dial pad.
    HudLine* line = Frame().CallManager()->FindLine(0);
    ASSERT_TRUE(line != nullptr && line->ownPhone != nullptr);
    line->ownPhone->status = "Online";
    line->ownPhone->presenceSubscribed = 1;
    Dialer().UpdateLineStatus(8, true);
    const Follower history = HistoryRow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QApplication::setActiveWindow(&Frame());
        ASSERT_TRUE(ProcessUntil([&] { return Frame().isActiveWindow(); }));
        // Each button opens its pad, or closes one still open.
        if (Shown("dialPad") == nullptr) {
            Dialer().OnDialPadClick();
        }
        if (Shown("messengerDialPadWindow") == nullptr) {
            Messenger().OnDialPadButton();
        }
        history.open();
        ASSERT_NE(Shown("dialPad"), nullptr);
        ASSERT_NE(Shown("messengerDialPadWindow"), nullptr);
        ASSERT_NE(Shown("CallHistoryPopup"), nullptr);

        c.act();
        EXPECT_EQ(Shown("dialPad"), nullptr);
        EXPECT_EQ(Shown("messengerDialPadWindow"), nullptr);
        EXPECT_EQ(Shown("CallHistoryPopup"), nullptr);
        c.undo();
    }
}

}  // namespace
