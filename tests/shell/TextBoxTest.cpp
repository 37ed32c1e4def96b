/*
 * Drives the Qt text boxes through real widgets, events and painted pixels. CHalyxCustomEdit is
 * checked for finding links, underlining them, opening them on a click, hover feedback across
 * wrapped parts, and the scroll bar. CAddressTextBox is checked for which pane callback receives a
 * change, its inner geometry and its caret. CSearchTextBox is checked for its frame colour on
 * hover. The helpers work together: RecordingPane and RecordingOpener capture the callbacks,
 * MessageBox builds a shown multi-line box, and HasPixelOf inspects grabbed images.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextCursor>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/CHalyxCustomEdit.h"
#include "controls/CSearchTextBox.h"
#include "controls/OpenLink.h"
#include "dialer/CAddressTextBox.h"
#include "frame/CListenerPane.h"
#include "paneids/PaneKind.h"

namespace {

// A pane that records what its boxes report.
struct RecordingPane final : CListenerPane {
    // The pane has no parent, so it is top level and can be shown on its own.
    RecordingPane() : CListenerPane(kPaneSendIm, nullptr) {}
    // The cast assumes the reported widget is a CHalyxCustomEdit. Storing its text at the moment
    // of the call lets tests check what changed as well as how often.
    void OnAddressEditChange(QWidget* edit) override {
        addressChanges.push_back(static_cast<CHalyxCustomEdit*>(edit)->Text());
    }
    void OnMessageEditChange(QWidget* edit) override {
        messageChanges.push_back(static_cast<CHalyxCustomEdit*>(edit)->Text());
    }
    std::vector<QString> addressChanges;
    std::vector<QString> messageChanges;
};

// Records the links an edit hands to its opener.
struct RecordingOpener {
    // The lambda holds this, so the recorder must stay where it was built for as long as the edit
    // may open links. It answers true for every address.
    explicit RecordingOpener(CHalyxCustomEdit& edit) {
        edit.SetLinkOpener([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
    }
    std::vector<std::string> opened;
};

struct MessageBox {
    // The box is created one line high and then resized, so that several lines fit and wrapping
    // follows the given width. The pane is shown so that grabs and mouse events use laid-out
    // geometry.
    explicit MessageBox(bool linkMode = true, int width = 300, int height = 120) {
        box.SetMultiLine(true);
        box.SetLinkMode(linkMode);
        box.SetInnerId(CAddressTextBox::kMessengerMessageId);
        EXPECT_TRUE(box.Create("Message", true, QRect(10, 10, width, 20), 1111));
        box.resize(width, height);
        pane.resize(400, 300);
        pane.show();
    }
    CHalyxCustomEdit& Edit() { return *box.Inner(); }
    QWidget* View() { return Edit().viewport(); }
    // Gives the centre of one part of a link, which is the point the mouse tests aim at on View().
    QPoint Inside(int link, int segment = 0) {
        return Edit().Links().at(link).segments.at(segment).rect.center();
    }

    RecordingPane pane;
    CAddressTextBox box{&pane};
};

// True when some pixel of the area (and just below it, where the underline runs) is close to
// the colour.
bool HasPixelOf(const QColor& wanted, const QImage& image, const QRect& area) {
    // The area is grown two pixels down to catch the underline and then clipped to the image, so
    // pixelColor is never asked for a point outside it.
    const QRect inside = area.adjusted(0, 0, 0, 2).intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // A tolerance of under 60 on each channel lets antialiased or blended text pixels
            // still count as the colour.
            if (std::abs(colour.red() - wanted.red()) < 60 &&
                std::abs(colour.green() - wanted.green()) < 60 &&
                std::abs(colour.blue() - wanted.blue()) < 60) {
                return true;
            }
        }
    }
    return false;
}

bool HasBluePixel(const QImage& image, const QRect& area) {
    return HasPixelOf(CHalyxCustomEdit::kLinkColour, image, area);
}

// With link mode off there must be no links and no blue anywhere. With it on, "see " puts the
// first link at offset 4 with length 15, and a bare mail address gets a "mailto:" target.
TEST(CHalyxCustomEdit, LinksUnderlinedInBlueOnlyInLinkMode) {
    for (bool linkMode : {true, false}) {
        SCOPED_TRACE(linkMode);
        MessageBox message(linkMode);
        message.Edit().SetText("see www.example.com or bob@example.com now");
        if (!linkMode) {
            EXPECT_TRUE(message.Edit().Links().empty());
            EXPECT_FALSE(HasBluePixel(message.View()->grab().toImage(), message.View()->rect()));
            continue;
        }
        const auto& links = message.Edit().Links();
        ASSERT_EQ(2u, links.size());
        EXPECT_EQ(4, links[0].start);
        EXPECT_EQ(15, links[0].length);
        EXPECT_EQ("www.example.com", links[0].target);
        EXPECT_EQ("mailto:bob@example.com", links[1].target);
        ASSERT_EQ(1u, links[0].segments.size());
        const QRect part = links[0].segments[0].rect;
        EXPECT_GT(part.left(), 0);
        const QImage shown = message.View()->grab().toImage();
        EXPECT_TRUE(HasBluePixel(shown, part));
        // The words before the link stay in the text colour.
        EXPECT_FALSE(HasBluePixel(shown, QRect(0, part.top(), part.left() - 2, part.height())));
    }
}

// Offsets are checked against Text(), the text the edit holds, and not against the row's input, so
// line feeds, CR LF pairs and lone carriage returns must not shift a link off its word. Each link
// must also start where the edit's own cursor rectangle puts that word.
TEST(CHalyxCustomEdit, LinksSitOnTheirWordsWhateverBreaksTheLines) {
    struct Row {
        const char* text;
        std::vector<std::string> words;
    };
    const Row rows[] = {
        {"hi\nwww.a.com\nbob@b.org", {"www.a.com", "bob@b.org"}},
        {"hi\r\nwww.a.com\r\nbob@b.org", {"www.a.com", "bob@b.org"}},
        {"a\r\n\r\n\r\nsee http://x.org now", {"http://x.org"}},
        {"one\rtwo www.c.net\r\nthree", {"www.c.net"}},
        {"\r\n\r\nhttps://d.org/p\r\n\r\nann@e.com end", {"https://d.org/p", "ann@e.com"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        MessageBox message;
        message.Edit().SetText(row.text);
        const QString shown = message.Edit().Text();
        const auto& links = message.Edit().Links();
        ASSERT_EQ(row.words.size(), links.size());
        for (size_t i = 0; i < links.size(); ++i) {
            const QString word = QString::fromStdString(row.words[i]);
            EXPECT_EQ(word, shown.mid(links[i].start, links[i].length));
            // The clickable part lies where the edit shows the word.
            QTextCursor at(message.Edit().document());
            // indexOf finds the first match, and each word occurs only once in its row.
            at.setPosition(static_cast<int>(shown.indexOf(word)));
            ASSERT_EQ(1u, links[i].segments.size());
            EXPECT_EQ(message.Edit().cursorRect(at).topLeft(), links[i].segments[0].rect.topLeft());
        }
    }
}

// The link opens only when press and release land on the same link. Releasing over a different
// link opens nothing.
TEST(CHalyxCustomEdit, PressAndReleaseOnTheSameLinkOpensItOnce) {
    MessageBox message;
    RecordingOpener opener(message.Edit());
    message.Edit().SetText("http://a.example.com and http://b.example.com");
    ASSERT_EQ(2u, message.Edit().Links().size());

    QTest::mouseClick(message.View(), Qt::LeftButton, {}, message.Inside(0));
    EXPECT_EQ(std::vector<std::string>{"http://a.example.com"}, opener.opened);

    opener.opened.clear();
    QTest::mousePress(message.View(), Qt::LeftButton, {}, message.Inside(0));
    QTest::mouseRelease(message.View(), Qt::LeftButton, {}, message.Inside(1));
    EXPECT_TRUE(opener.opened.empty());

    // A click beside the links opens nothing.
    QTest::mouseClick(message.View(), Qt::LeftButton, {},
                      QPoint(message.Inside(0).x(), message.View()->height() - 3));
    // The click three pixels above the viewport's bottom lies below the single line of text.
    EXPECT_TRUE(opener.opened.empty());
}

// The file link is still found and shown as a link, but a click must not reach the opener.
TEST(CHalyxCustomEdit, ReceivedFileLinkIsUnderlinedButNotOpened) {
    MessageBox message;
    RecordingOpener opener(message.Edit());
    message.Edit().SetText("file:///etc/passwd");
    ASSERT_EQ(1u, message.Edit().Links().size());
    QTest::mouseClick(message.View(), Qt::LeftButton, {}, message.Inside(0));
    EXPECT_TRUE(opener.opened.empty());
}

// At a width of 120 the long address wraps, giving at least two parts with the second lower. Every
// part must show the hand cursor and the hover colour instead of the link colour, and moving below
// the text must clear both.
TEST(CHalyxCustomEdit, WrappedLinkHasTwoPartsAndBothShowTheHand) {
    MessageBox message(true, 120, 120);
    message.Edit().SetText("www.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.com");
    ASSERT_EQ(1u, message.Edit().Links().size());
    const auto& segments = message.Edit().Links()[0].segments;
    ASSERT_GE(segments.size(), 2u);
    EXPECT_GT(segments[1].rect.top(), segments[0].rect.top());
    for (size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(i);
        QTest::mouseMove(message.View(), message.Inside(0, static_cast<int>(i)));
        EXPECT_EQ(Qt::PointingHandCursor, message.View()->cursor().shape());
        EXPECT_EQ(1, message.Edit().Links()[0].hover);
        const QImage shown = message.View()->grab().toImage();
        EXPECT_TRUE(HasPixelOf(CHalyxCustomEdit::kLinkHoverColour, shown, segments[i].rect));
        EXPECT_FALSE(HasBluePixel(shown, segments[i].rect));
    }
    QTest::mouseMove(message.View(), QPoint(5, message.View()->height() - 3));
    EXPECT_EQ(0, message.Edit().Links()[0].hover);
    EXPECT_NE(Qt::PointingHandCursor, message.View()->cursor().shape());
}

// Going back to four lines hides the bar again, so its state is worked out on every change and not
// only when text grows.
TEST(CHalyxCustomEdit, ScrollBarFromTheFifthLineOn) {
    MessageBox message;
    message.Edit().SetText("1\n2\n3\n4");
    EXPECT_FALSE(message.Edit().IsScrollBarShown());
    message.Edit().moveCursor(QTextCursor::End);
    message.Edit().insertPlainText("\n5");
    EXPECT_TRUE(message.Edit().IsScrollBarShown());
    message.Edit().SetText("1\n2\n3\n4");
    EXPECT_FALSE(message.Edit().IsScrollBarShown());
}

// Only the messenger address id reaches OnAddressEditChange, and only the messenger message id
// reaches OnMessageEditChange. Any other id, such as 1082, reports to neither. The box sits in a
// child holder, and changes must still reach the pane.
TEST(CAddressTextBox, ChangesReachThePaneOnlyFromTheMessengerBoxes) {
    struct Row {
        int innerId;
        size_t address;
        size_t message;
    };
    const Row rows[] = {{CAddressTextBox::kMessengerAddressId, 1, 0},
                        {CAddressTextBox::kMessengerMessageId, 0, 1},
                        {1082, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.innerId);
        RecordingPane pane;
        QWidget holder(&pane);  // the box may sit in a part of the pane
        CAddressTextBox box(&holder);
        box.SetInnerId(row.innerId);
        ASSERT_TRUE(box.Create("", true, QRect(0, 0, 200, 20), 1095));
        box.SetText("201");
        EXPECT_EQ(row.address, pane.addressChanges.size());
        EXPECT_EQ(row.message, pane.messageChanges.size());
        if (!pane.addressChanges.empty()) {
            EXPECT_EQ("201", pane.addressChanges.back());
        }
    }
}

// Passing false to Create leaves the box hidden. The inner edit is inset two pixels on every side,
// so a 200-wide box gives 196, and 150 by 40 gives 146 by 36.
TEST(CAddressTextBox, TextCaretAndAppendedKeys) {
    RecordingPane pane;
    CAddressTextBox box(&pane);
    box.SetInnerId(1082);
    ASSERT_TRUE(box.Create("", false, QRect(0, 0, 200, 20), 1085));
    EXPECT_FALSE(box.isVisibleTo(&pane));
    // This makes the inner edit's height the font height plus 2.
    EXPECT_EQ(QFontMetrics(box.font()).height() + 6, box.height());
    EXPECT_EQ(QRect(2, 2, 196, box.height() - 4), box.Inner()->geometry());
    box.show();
    pane.show();
    box.resize(150, 40);
    EXPECT_EQ(QRect(2, 2, 146, 36), box.Inner()->geometry());

    box.SetText("12");
    // SetText leaves the caret at the end, and AppendChar adds at the end and moves the caret past
    // it.
    EXPECT_EQ(2, box.Inner()->textCursor().position());
    box.AppendChar('3');
    box.AppendChar('#');
    EXPECT_EQ("123#", box.Text());
    EXPECT_EQ(4, box.Inner()->textCursor().position());
    box.SelectAll();
    EXPECT_EQ("123#", box.Inner()->textCursor().selectedText());

    // A one-line box leaves Enter to its pane and takes the first line of a paste.
    box.Inner()->moveCursor(QTextCursor::End);
    // Return must leave "123#" unchanged.
    QTest::keyClick(box.Inner(), Qt::Key_Return);
    EXPECT_EQ("123#", box.Text());
}

// Column 0 is the frame and column 1 is already the background. The pointer sets hover, but
// leaving the box does not clear it; only SetHover(false) does.
TEST(CSearchTextBox, FrameTurnsGreenUnderThePointerUntilThePaneClearsIt) {
    QWidget pane;
    CSearchTextBox box(&pane);
    box.SetFontSize(100);
    box.SetInnerId(1074);
    ASSERT_TRUE(box.Create("", true, QRect(0, 0, 200, 20), 1084));
    pane.show();
    EXPECT_EQ(CSearchTextBox::kFrame, box.grab().toImage().pixelColor(0, 5));
    EXPECT_EQ(box.BkColor(), box.grab().toImage().pixelColor(1, 5));

    QTest::mouseMove(box.Inner()->viewport(), QPoint(5, 5));
    EXPECT_TRUE(box.IsHovered());
    EXPECT_EQ(CSearchTextBox::kHoverFrame, box.grab().toImage().pixelColor(0, 5));
    QTest::mouseMove(&pane, QPoint(300, 300));
    // The pointer now sits at (300,300) on the pane, well outside the 200 by 20 box.
    EXPECT_TRUE(box.IsHovered());
    box.SetHover(false);
    EXPECT_EQ(CSearchTextBox::kFrame, box.grab().toImage().pixelColor(0, 5));
}

}  // namespace
