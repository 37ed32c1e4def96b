// The callers waiting in a watched queue, as the exchange reports them to the running console:
// the queue's card says how many wait, its callers open from the lines of its calls, and every
// one of them can be reached, named as the other lists name a party.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CHalyxWatchView.h"
#include "cards/CQueueInfoWnd.h"
#include "cards/CardLayout.h"
#include "controls/CHalyxScrollBar.h"
#include "platform/StringTable.h"
#include "resources/Resources.h"
#include "support/qt/PlacedPointer.h"
#include "support/qt/TextRecorder.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

namespace {

using nlohmann::json;

constexpr char kQueue[] = "300";

class QueueCallers : public WholeProgram {
protected:
    void SetUp() override {
        pointerSource = &pointer;
        StartExchange();
        StartConsole({"201", kQueue});
        SignIn({{kQueue, kExtAcdGroup}});
    }

    // The exchange reports count callers waiting in the queue, each talking to it (the queue
    // plays its music), the first having waited longest; their calls are numbered from firstCall.
    void Wait(int count) {
        const std::optional<RecordedDocument> dialogs = WaitSubscription(3, kQueue);
        ASSERT_TRUE(dialogs.has_value());
        const char* names[] = {"Head office", "", "A caller with a rather long name", "Taxi"};
        json calls = json::array();
        for (int i = 0; i < count; ++i) {
            const std::string number = "0301" + std::to_string(100000 + i);
            const std::string remote = "sip:" + number + "@pbx";
            const std::string name = names[i % 4];
            calls.push_back(
                {{"CallID", std::to_string(firstCall + i)},
                 {"CallType", 0},
                 {"Dir", 0},
                 {"DlgState", 4},
                 {"CallState", 1},
                 {"Remote", name.empty() ? remote : "\"" + name + "\" <" + remote + ">"},
                 {"Local", std::string("sip:") + kQueue + "@pbx"},
                 {"Dur", 2000 - i}});
        }
        SendOptions options;
        options.link = dialogs->link;
        ASSERT_TRUE(exchange.Notify(kCallService + "dlgarrived", json::array({dialogs->id, calls}),
                                    options));
        ASSERT_TRUE(ProcessUntil([&] {
            WatchedPhone* queue = Phone(kQueue);
            return queue != nullptr && queue->calls.size() == static_cast<size_t>(count);
        }));
    }

    CHalyxCard& QueueCard() const { return *WatchView().List().FindCard(*Phone(kQueue)); }
    CQueueInfoWnd& Popup() const { return WatchView().List().QueuePopup(); }

    // The pointer comes to rest on the card at a point, and stays there.
    void RestOnQueueCard(const QPoint& local) {
        CHalyxCard& card = QueueCard();
        pointer.At(card.mapToGlobal(local));
        QMouseEvent move(QEvent::MouseMove, local, card.mapToGlobal(local), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&card, &move);
        card.OnTimer(CHalyxCard::kQueueTimer);
    }

    void TurnWheelOnPopup(int notches) {
        CQueueInfoWnd& popup = Popup();
        const QPointF at(20, popup.height() / 2);
        QWheelEvent wheel(at, popup.mapToGlobal(at), QPoint(), QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&popup, &wheel);
    }

    PlacedPointer pointer;
    // Each caller's call has a number of its own: one that has ended never comes back.
    int firstCall = 900000;
};

// Three callers: the card showed one of them and no count. A thousand: the pop-up, opened only
// from a band under the caller's number, grew as tall as the screen and showed about 55 with no
// way to the others, by their raw addresses. The card counts them now, opens them from its call
// lines, and the pop-up shows a few at a time named as the lists name a party, the wheel
// reaching every one.
TEST_F(QueueCallers, TheCardCountsTheCallersAndThePopUpReachesEachOfThem) {
    struct Row {
        int callers;
        const char* count;
    };
    for (const Row& row : {Row{3, "3/"}, Row{1000, "1000/"}}) {
        SCOPED_TRACE(row.callers);
        Wait(row.callers);
        CHalyxCard& card = QueueCard();
        const CardText* count = card.Layout().Find(CardLine::CallCount);
        ASSERT_NE(count, nullptr) << "the queue shows no count";
        EXPECT_TRUE(count->text.startsWith(row.count)) << count->text.toStdString();

        // The pointer rests on the caller's name, above the count line.
        const CardText* caller = card.Layout().Find(CardLine::CallerName);
        ASSERT_NE(caller, nullptr);
        ASSERT_LT(caller->area.bottom(), card.CallCountArea().top());
        RestOnQueueCard(caller->area.center());
        CQueueInfoWnd& popup = Popup();
        ASSERT_TRUE(popup.IsShown()) << "the callers do not open from the call lines";
        ASSERT_EQ(popup.Callers().size(), static_cast<size_t>(row.callers));
        const int shown = std::min(row.callers, CQueueInfoWnd::kMostRows);
        EXPECT_EQ(popup.ShownRows(), shown);
        EXPECT_LE(popup.height(),
                  CQueueInfoWnd::kMostRows * popup.CallerRowHeight() + popup.HeaderRowHeight() + 2);
        EXPECT_EQ(QueueCallerText(popup.Callers()[0]), "Head office 0301100000");
        EXPECT_EQ(QueueCallerText(popup.Callers()[1]), "0301100001");

        // The wheel reaches the last caller.
        TurnWheelOnPopup(row.callers);
        EXPECT_EQ(popup.FirstShownRow(), row.callers - shown);
        EXPECT_EQ(popup.ScrollBar()->isVisible(), shown < row.callers);

        // The pointer moves from the card onto the pop-up: it stays open.
        pointer.At(popup.mapToGlobal(QPoint(20, popup.height() / 2)));
        card.OnPopupMouseLeave(0);
        EXPECT_TRUE(popup.IsShown());
        // And away from both: it closes.
        pointer.At(QPoint(-4000, -4000));
        card.OnPopupMouseLeave(0);
        EXPECT_FALSE(popup.IsShown());

        // The callers leave the queue.
        const std::optional<RecordedDocument> dialogs = WaitSubscription(3, kQueue);
        json ended = json::array();
        for (int i = 0; i < row.callers; ++i) {
            ended.push_back({{"CallID", std::to_string(firstCall + i)},
                             {"CallType", 0},
                             {"Dir", 0},
                             {"DlgState", 3},
                             {"CallState", 0},
                             {"Event", 3},
                             {"Remote", "sip:0@pbx"},
                             {"Local", std::string("sip:") + kQueue + "@pbx"}});
        }
        SendOptions options;
        options.link = dialogs->link;
        ASSERT_TRUE(exchange.Notify(kCallService + "dlgarrived", json::array({dialogs->id, ended}),
                                    options));
        ASSERT_TRUE(ProcessUntil([&] { return Phone(kQueue)->calls.empty(); }));
        firstCall += row.callers;
    }
}

class QueueCallersInLanguage : public QueueCallers, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        localeName = GetParam().locale;
        QueueCallers::SetUp();
    }
    void TearDown() override {
        QueueCallers::TearDown();
        strings::SetUiLanguage(strings::kEnglish);
    }
};

// The pop-up of the callers titles its columns in the operator's language.
TEST_P(QueueCallersInLanguage, ThePopUpsTitlesAreInTheOperatorsLanguage) {
    ASSERT_EQ(strings::UiLanguage(), GetParam().id);
    Wait(3);
    const CardText* caller = QueueCard().Layout().Find(CardLine::CallerName);
    ASSERT_NE(caller, nullptr);
    RestOnQueueCard(caller->area.center());
    ASSERT_TRUE(Popup().IsShown());
    TextRecorder drawn;
    {
        QPainter painter(&drawn);
        Popup().DrawContent(painter);
    }
    std::vector<std::string> texts;
    for (const QString& text : drawn.texts) {
        texts.push_back(text.toStdString());
    }
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], Resources::String(StringId::kCallerTitle).toStdString());
    EXPECT_EQ(texts[1], Resources::String(StringId::kDurationTitle).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Languages, QueueCallersInLanguage,
                         ::testing::Values(Language{"English", "", strings::kEnglish},
                                           Language{"French", "fr_FR.UTF-8", strings::kFrench}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
