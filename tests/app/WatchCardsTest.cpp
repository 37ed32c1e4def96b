// The watch cards in the running console: an order the operator makes by dragging cards outlives
// the program, and a picture goes only to a card that takes pictures.
#include <QCursor>
#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "cards/CCardContainerWnd.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CHalyxWatchView.h"
#include "controls/CHalyxScrollBar.h"
#include "frame/CDragDropData.h"
#include "frame/CMainFrame.h"
#include "frame/DragDropMessages.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/StoreNames.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

namespace {

class WatchCards : public WholeProgram {
protected:
    CCardListCtrl& List() const { return WatchView().List(); }
    CHalyxCard& Card(const std::string& number) const {
        CHalyxCard* card = CardOf(number);
        EXPECT_NE(card, nullptr) << number;
        return *card;
    }
    // The cards' extensions in the order the list shows them.
    std::vector<std::string> Shown() const {
        std::vector<std::string> numbers;
        for (const auto& card : List().Cards()) {
            numbers.push_back(card->Number());
        }
        return numbers;
    }
    std::string ConfigDb() const { return app->GetProfile()->GetProfileFolder() + "/config.db"; }
    // The watch list's rows in table order, as the next start reads them.
    std::vector<std::string> StoredOrder() const {
        SQLiteDatabase db(ConfigDb());
        SQLiteStatement rows(db);
        rows.Sql(std::string("SELECT extension FROM ") + GetTableName(kTableWatchCfg) +
                 " ORDER BY rowid;");
        std::vector<std::string> numbers;
        while (rows.FetchRow()) {
            numbers.push_back(rows.GetColumnString(0));
        }
        return numbers;
    }

    // The operator drags one card onto another with the mouse, through the frame's window.
    QPoint Middle(const std::string& number) const {
        CHalyxCard& card = Card(number);
        return card.mapTo(&Frame(), QPoint(70, 50));
    }
    void DragCard(const std::string& dragged, const std::string& onto) {
        QWindow* window = Frame().windowHandle();
        ASSERT_NE(window, nullptr);
        const QPoint from = Middle(dragged);
        const QPoint to = Middle(onto);
        ASSERT_EQ(Frame().childAt(from), &Card(dragged)) << "the card is in view";
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, (from + to) / 2);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    }
    // One notch of the wheel down, over the card list where the operator turns it.
    void TurnWheelDown() {
        CCardListCtrl& list = List();
        const QPointF at(list.width() / 2.0, list.height() / 2.0);
        QWheelEvent wheel(at, list.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&list, &wheel);
    }
    // Both cards stand still and the list stored what it had to.
    bool Settled() const {
        return !List().IsAnyCardMoving() &&
               !List().Timers().IsRunning(CCardListCtrl::kStoreSwapTimer);
    }
};

TEST_F(WatchCards, SwappedCardsKeepTheirOrderAfterARestart) {
    StartExchange();
    StartConsole({"201", "202", "203"});
    SignIn();
    ASSERT_EQ(Shown(), (std::vector<std::string>{"200", "201", "202", "203"}));

    DragCard("201", "202");
    ASSERT_TRUE(ProcessUntil([&] { return Settled(); }));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"200", "202", "201", "203"}));
    EXPECT_EQ(StoredOrder(), (std::vector<std::string>{"202", "201", "203"}))
        << "stored once both cards stood still";

    ExitConsole();
    RestartConsole();
    SignIn();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"200", "202", "201", "203"}));
}

TEST_F(WatchCards, AnOrderThatCouldNotBeStoredAtOnceIsStoredAtExit) {
    StartExchange();
    StartConsole({"201", "202", "203"});
    SignIn();
    {
        // Another program holds the profile's database while the cards settle.
        SQLiteDatabase holder(ConfigDb());
        holder.Execute("BEGIN EXCLUSIVE;");
        DragCard("202", "203");
        ASSERT_TRUE(ProcessUntil([&] { return Settled(); }));
        ASSERT_NE(Log().find("SaveSwappedExtensions: SQL exception."), std::string::npos) << Log();
        holder.Execute("COMMIT;");
    }
    EXPECT_EQ(StoredOrder(), (std::vector<std::string>{"201", "202", "203"}));

    ExitConsole();
    RestartConsole();
    SignIn();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"200", "201", "203", "202"}));
}

// The link drops while the operator holds a card at the list's edge, which scrolls the list: the
// cards go with the link, and once signed in again the wheel scrolls the new cards.
TEST_F(WatchCards, TheWheelScrollsAgainAfterTheLinkDroppedDuringAnEdgeScroll) {
    StartExchange();
    StartConsole(Extensions(201, 240));
    SignIn();
    CCardContainerWnd& container = WatchView().Container();
    ASSERT_TRUE(ProcessUntil([&] { return container.Bar().isVisible(); }))
        << "the cards fill more than the view";

    QWindow* window = Frame().windowHandle();
    ASSERT_NE(window, nullptr);
    CHalyxCard& held = Card("202");
    const QPoint from = Middle("202");
    ASSERT_EQ(Frame().childAt(from), &held) << "the card is in view";
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    // Down past the list's bottom edge: the card stops at the edge.
    const QPoint edge = from + QPoint(0, List().height());
    QTest::mouseMove(window, from + QPoint(0, 10));
    QTest::mouseMove(window, edge);
    ASSERT_TRUE(held.IsDragging());
    ASSERT_TRUE(held.Timers().IsRunning(CHalyxCard::kEdgeTimer)) << "the card rests at the edge";
    held.OnTimer(CHalyxCard::kEdgeTimer);
    ASSERT_TRUE(container.IsAutoScrollActive());

    ASSERT_TRUE(CloseConsoleLink());
    ASSERT_TRUE(ProcessUntil([&] { return List().Cards().empty(); })) << "the link dropped";
    QTest::mouseRelease(window, Qt::LeftButton, {}, edge);
    SignIn();
    ASSERT_TRUE(ProcessUntil([&] { return container.Bar().isVisible(); }));
    EXPECT_FALSE(container.IsAutoScrollActive());
    EXPECT_FALSE(List().IsDragging());

    const int before = List().ScrollPosition();
    ASSERT_FALSE(List().IsAnyCardMoving());
    TurnWheelDown();
    EXPECT_GT(List().ScrollPosition(), before) << "the wheel scrolls the cards";
}

TEST_F(WatchCards, APictureIsTakenByUserCardsOnly) {
    StartExchange();
    StartConsole({"201", "300"});
    SignIn({{"300", kExtAcdGroup}});
    ASSERT_EQ(Phone("300")->type, kExtAcdGroup);

    struct Row {
        const char* number;
        bool takes;
    };
    const Row rows[] = {{"300", false}, {"201", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::red);
        DragRecord record;
        record.target = &WatchView();
        record.payload = std::make_unique<CDragDropPicture>(image);
        QCursor::setPos(Card(row.number).mapToGlobal(QPoint(70, 50)));
        EXPECT_EQ(Frame().OnDragDropMessage({UM_DD_DRAGOVER, 0, &record, nullptr}),
                  row.takes ? 1 : 0)
            << "the cursor while dragging";
        Frame().OnDragDropMessage({UM_DD_DRAGDROP, 0, &record, nullptr});

        const WatchExtension* entry =
            app->GetProfile()->GetConfig()->GetHudConfig().FindWatchExtension(row.number);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(Phone(row.number)->picture != nullptr, row.takes);
        EXPECT_EQ(entry->picture != nullptr, row.takes);
        SQLiteDatabase db(ConfigDb());
        SQLiteStatement stored(db);
        stored.Sql(std::string("SELECT picture IS NOT NULL FROM ") + GetTableName(kTableWatchCfg) +
                   " WHERE extension='" + row.number + "';");
        ASSERT_TRUE(stored.FetchRow());
        EXPECT_EQ(stored.GetColumnInt(0) != 0, row.takes) << "in the profile";
    }
}

}  // namespace
