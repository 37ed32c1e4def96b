/*
 * Checks the call, message and voice-mail pop-ups from ShowRecord to ClosePopup. ShowRecord builds
 * the label and value lines that Lines() exposes, and GetContentSize and RenderClient derive the
 * window's size and pixels from them. In the message pop-up, a press on a link hands its address
 * to the opener given by SetLinkOpener and starts a timer whose firing closes the pop-up.
 * ShortScreenPopup replaces the work area the pop-up measures against, so the number of message
 * lines follows a chosen screen height.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "controls/OpenLink.h"
#include "popups/CHistoryInfoWnd.h"
#include "views/ViewsTestSupport.h"

namespace {

// A received message from Ann at 101 to 100; only the body changes between tests.
MessageRecord Message(const std::string& body) {
    MessageRecord record;
    record.direction = 0;
    record.deliveryStatus = 2;
    record.sender.storedText = "\"Ann\" 101@pbx";
    record.sender.Parse();
    record.recipient.storedText = "100@pbx";
    record.recipient.Parse();
    record.time = 1700000000;
    record.body = body;
    return record;
}

TEST(HistoryPopups, TwoColumnsWrappedValuesAndSeeThroughCorners) {
    UseUtc();
    CCallHistoryInfoWnd popup;
    CallHistoryRecord call;
    call.callType = 3;
    call.caller.storedText = "\"Ann\" 101@pbx";
    call.caller.Parse();
    call.callee.storedText = "100@pbx";
    call.callee.Parse();
    call.startTime = 1700000000;
    ASSERT_TRUE(popup.ShowRecord(nullptr, {}, call, QPoint(100, 100)));
    ASSERT_NE(nullptr, popup.PopupWindow());
    // A call record yields seven label and value lines.
    ASSERT_EQ(7u, popup.Lines().size());
    // Labels end in one column; values start 10 pixels after it.
    const int labelsEnd = popup.Lines()[0].labelRect.right();
    for (const PopupInfoLine& line : popup.Lines()) {
        SCOPED_TRACE(line.label);
        EXPECT_EQ(labelsEnd, line.labelRect.right());
        ASSERT_FALSE(line.runs.empty());
        // QRect::right() is the last pixel inside the label, so + 1 is the first pixel after it,
        // and the value starts 10 pixels further on.
        EXPECT_EQ(labelsEnd + 1 + 10, line.runs.front().x);
    }
    QSize size;
    popup.GetContentSize(size);
    EXPECT_EQ(popup.Lines()[0].labelRect.width() + 150 + 22, size.width());

    const QImage client = popup.RenderClient();
    EXPECT_EQ(0, qAlpha(client.pixel(0, 0)));  // outside the rounded shape: see-through
    // Setting the alpha byte to 0xFF compares only the colour, whatever the pixel's alpha, at a
    // point near the top edge that lies inside the rounded shape.
    EXPECT_EQ(QColor(241, 249, 245).rgb(), client.pixel(client.width() / 2, 3) | 0xFF000000u);

    popup.ClosePopup();
    EXPECT_EQ(nullptr, popup.PopupWindow());
    // Closing drops both the window and the lines built for it.
    EXPECT_TRUE(popup.Lines().empty());
}

TEST(HistoryPopups, LongMessagesGrowAndLinksOpenThenClose) {
    UseUtc();
    std::vector<std::string> opened;
    // The opener only records each address and reports success, so no link is really opened.
    const LinkOpenFunction opener = [&](const std::string& address) {
        opened.push_back(address);
        return true;
    };
    CMsgHistoryInfoWnd shortPopup;
    shortPopup.SetLinkOpener(opener);
    ASSERT_TRUE(shortPopup.ShowRecord(nullptr, {}, Message("hello"), QPoint(10, 10)));
    QSize shortSize;
    shortPopup.GetContentSize(shortSize);

    CMsgHistoryInfoWnd popup;
    popup.SetLinkOpener(opener);
    const std::string body =
        "please read the notes at www.example.com before the call tomorrow morning, the "
        "figures changed again and the meeting moved to the small room on the second floor";
    ASSERT_TRUE(popup.ShowRecord(nullptr, {}, Message(body), QPoint(10, 10)));
    QSize size;
    popup.GetContentSize(size);
    EXPECT_GT(size.height(), shortSize.height());
    EXPECT_GT(popup.Lines().back().runs.size(), 1u);

    ASSERT_EQ(1u, popup.Links().size());
    ASSERT_FALSE(popup.Links()[0].segments.empty());
    // Link segments are placed relative to the value column; shifting them by the first run's x
    // gives the point in the pop-up to press.
    const QRect segment =
        popup.Links()[0].segments[0].rect.translated(popup.Lines().front().runs.front().x, 0);
    EXPECT_TRUE(popup.PressAt(segment.center()));
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ("http://www.example.com", opened[0]);
    EXPECT_TRUE(popup.Timers().IsRunning(CMsgHistoryInfoWnd::kTimerCloseAfterLink));
    // Firing the timer that the link press started closes the pop-up.
    popup.OnTimer(CMsgHistoryInfoWnd::kTimerCloseAfterLink);
    EXPECT_EQ(nullptr, popup.PopupWindow());
    // Nowhere near a link nothing opens.
    EXPECT_FALSE(shortPopup.PressAt(QPoint(1, 1)));
}

TEST(HistoryPopups, VoiceMailLines) {
    UseUtc();
    CVoiceMailInfoWnd popup;
    VoiceMessage fax;
    fax.type = VoiceMessage::kFax;
    fax.state = VoiceMessage::kHeard;
    // 3145728 bytes is 3 * 1024 * 1024, which the pop-up shows as "3.0 MB".
    fax.size = 3145728;
    fax.startTime = 1700000000;
    ASSERT_TRUE(popup.ShowRecord(nullptr, {}, fax, QPoint(10, 10)));
    ASSERT_EQ(5u, popup.Lines().size());
    EXPECT_EQ("Read", popup.Lines()[1].value);
    EXPECT_EQ("Size:", popup.Lines()[4].label);
    EXPECT_EQ("3.0 MB", popup.Lines()[4].value);
    EXPECT_EQ(fax, popup.Record());
}

// A message pop-up on a screen whose work area is this short.
class ShortScreenPopup : public CMsgHistoryInfoWnd {
public:
    explicit ShortScreenPopup(int height) : work_(0, 0, 600, height) {}

protected:
    // The pop-up sees this one work area wherever it opens, so the result does not depend on the
    // test machine's screens.
    QRect WorkAreaAt(const QPoint&) const override { return work_; }

private:
    QRect work_;
};

// A long message shows the lines the work area of its screen holds, the last one cut with an
// ellipsis, whatever taller screens the desktop has.
TEST(HistoryPopups, AMessageShowsTheLinesOfTheScreenThePopupIsOn) {
    UseUtc();
    std::string body;
    // Four hundred words are far more than either work area can hold, so the text is always cut.
    for (int i = 0; i < 400; ++i) {
        body += "word" + std::to_string(i) + " ";
    }
    for (const int height : {150, 300}) {
        SCOPED_TRACE(height);
        ShortScreenPopup popup(height);
        ASSERT_TRUE(popup.ShowRecord(nullptr, {}, Message(body), QPoint(10, 10)));
        const std::vector<PopupTextRun>& runs = popup.Lines().back().runs;
        ASSERT_FALSE(runs.empty());
        EXPECT_LT(runs.back().y, height);
        const int lineHeight = runs.size() > 1 ? runs[1].y - runs[0].y : 0;
        // The next line would have ended at runs.back().y + 2 * lineHeight; if that end lay above
        // the work area's height, a line the screen holds would be missing.
        EXPECT_GE(runs.back().y + 2 * lineHeight, height) << "a line the screen holds is left out";
        EXPECT_TRUE(QString::fromStdString(runs.back().text).endsWith(QChar(0x2026)));
    }
}

}  // namespace
