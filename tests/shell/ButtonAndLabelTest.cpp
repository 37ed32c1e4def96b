/*
 * Checks the owner-drawn button and label by driving them directly: Hover and Leave events are
 * sent straight to the widget, timers fire by calling OnTimer instead of waiting, and grab()
 * forces a paint so CurrentRendering and RenderingImage reflect what was drawn. The button tests
 * cover how loading a picture sizes the button and rebuilds its normal, disabled, toggled and
 * hover looks. They also cover when its tip appears and goes, how wide the tip may grow, and that
 * the tip lets input through. LabelGradientBands is checked as pure arithmetic. CLabel is checked
 * by its cut-text tip, its blinking and its gradient fill.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <vector>

#include "controls/CHalyxButton.h"
#include "controls/CLabel.h"
#include "resources/Resources.h"
#include "support/qt/QtTestApp.h"

namespace {

// Picture ids used below, with their sizes as the tests expect them; kNoPicture is an id for which
// LoadImage fails.
constexpr int kKeyPadPicture = 505;  // 34 x 32
constexpr int kSendPicture = 526;    // 53 x 28
constexpr int kNoPicture = 99999;

// The first fully opaque pixel of a picture, where a rendering shows the picture's own colour.
QPoint OpaquePoint(const QImage& picture) {
    // Scans from the middle row downward and from x = 2 rightward. It returns (-1, -1) when no
    // pixel is fully opaque, which the caller asserts against.
    for (int y = picture.height() / 2; y < picture.height(); ++y) {
        for (int x = 2; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) == 255) {
                return {x, y};
            }
        }
    }
    return {-1, -1};
}

void Hover(QWidget& widget) {
    // Sends an enter event at local point (1, 1) straight to the widget; no real pointer moves.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), widget.mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(&widget, &enter);
}

TEST(CHalyxButton, MissingPictureLeavesSizeAndPaintsNothing) {
    QWidget parent;
    CHalyxButton button(&parent);
    // A failed load must leave this size as it was.
    button.resize(17, 13);
    EXPECT_FALSE(button.LoadImage(kNoPicture));
    EXPECT_EQ(QSize(17, 13), button.size());
    button.grab();
    EXPECT_EQ(CHalyxButton::kNoRendering, button.CurrentRendering());
    EXPECT_TRUE(button.RenderingImage(CHalyxButton::kNormal).isNull());
}

TEST(CHalyxButton, LoadingAPictureResizesAndRebuildsTheLooks) {
    QWidget parent;
    CHalyxButton button(&parent);
    ASSERT_TRUE(button.LoadImage(kKeyPadPicture));
    EXPECT_EQ(QSize(34, 32), button.size());
    button.grab();
    EXPECT_EQ(CHalyxButton::kNormal, button.CurrentRendering());
    EXPECT_EQ(QSize(34, 32), button.RenderingImage(CHalyxButton::kNormal).size());

    ASSERT_TRUE(button.LoadImage(kSendPicture));
    EXPECT_EQ(QSize(53, 28), button.size());
    // Loading another picture drops the cached normal look until the next paint rebuilds it at the
    // new size.
    EXPECT_TRUE(button.RenderingImage(CHalyxButton::kNormal).isNull());
    button.grab();
    EXPECT_EQ(QSize(53, 28), button.RenderingImage(CHalyxButton::kNormal).size());
}

TEST(CHalyxButton, DisabledLookIsGreyScaleUnlessADisabledPictureLoads) {
    const QImage source = Resources::Image(kKeyPadPicture);
    const QPoint point = OpaquePoint(source);
    ASSERT_NE(QPoint(-1, -1), point);
    const QRgb original = source.pixel(point);
    // The chosen pixel must have a colour, or a grey result would prove nothing.
    ASSERT_FALSE(qRed(original) == qGreen(original) && qGreen(original) == qBlue(original));

    // Both with no disabled picture and with one that fails to load, the disabled look is the
    // grey-scale picture: each channel equals qGray of the original pixel.
    for (bool tryDisabledPicture : {false, true}) {
        SCOPED_TRACE(tryDisabledPicture);
        QWidget parent;
        CHalyxButton button(&parent);
        ASSERT_TRUE(button.LoadImage(kKeyPadPicture));
        if (tryDisabledPicture) {
            EXPECT_FALSE(button.LoadDisabledImage(kNoPicture));
        }
        button.SetDisabled(true);
        const QImage shown = button.grab().toImage();
        EXPECT_EQ(CHalyxButton::kDisabled, button.CurrentRendering());
        const QRgb pixel = shown.pixel(point);
        EXPECT_EQ(qGray(original), qRed(pixel));
        EXPECT_EQ(qRed(pixel), qGreen(pixel));
        EXPECT_EQ(qGreen(pixel), qBlue(pixel));
    }
    QWidget parent;
    CHalyxButton button(&parent);
    ASSERT_TRUE(button.LoadImage(kKeyPadPicture));
    ASSERT_TRUE(button.LoadDisabledImage(kSendPicture));
    button.SetDisabled(true);
    const QImage shown = button.grab().toImage();
    // A disabled picture that does load is shown as it is, pixel for pixel.
    EXPECT_EQ(Resources::Image(kSendPicture).pixel(point), shown.pixel(point));
}

TEST(CHalyxButton, ToggledLookNeedsTheSecondPicture) {
    QWidget parent;
    CHalyxButton button(&parent);
    ASSERT_TRUE(button.LoadImage(kKeyPadPicture));
    button.SetToggled(true);
    button.grab();
    EXPECT_EQ(CHalyxButton::kToggledNormal, button.CurrentRendering());
    // Toggled without a second picture, the button picks the toggled rendering but has no image
    // for it.
    EXPECT_TRUE(button.RenderingImage(CHalyxButton::kToggledNormal).isNull());

    ASSERT_TRUE(button.LoadAltImage(kSendPicture));
    // The second picture does not resize the button: it stays 34 x 32 although the picture is 53 x
    // 28.
    EXPECT_EQ(QSize(34, 32), button.size());
    button.grab();
    EXPECT_FALSE(button.RenderingImage(CHalyxButton::kToggledNormal).isNull());
    Hover(button);
    button.grab();
    EXPECT_EQ(CHalyxButton::kToggledHover, button.CurrentRendering());
    button.SetToggled(false);
    button.grab();
    // Untoggling while hovered falls back to the plain hover look.
    EXPECT_EQ(CHalyxButton::kHover, button.CurrentRendering());
}

// The tip window shown now, if any.
QLabel* ShownTip() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowType() == Qt::ToolTip && top->isVisible()) {
            // Returns null if the visible tip is not a QLabel.
            return qobject_cast<QLabel*>(top);
        }
    }
    return nullptr;
}

QString ShownTipText() {
    const QLabel* tip = ShownTip();
    return tip != nullptr ? tip->text() : QString();
}

TEST(CHalyxButton, TipComesAfterTheAutomaticDelayStaysTenTimesAsLongAndIsPlainText) {
    QWidget parent;
    CHalyxButton button(&parent);
    ASSERT_TRUE(button.LoadImage(kKeyPadPicture));
    parent.show();
    Hover(button);
    EXPECT_TRUE(button.IsHovered());
    // With no text, hovering starts no tip timer.
    EXPECT_FALSE(button.Timers().IsRunning(CHalyxButton::kTipShowTimer)) << "no text, no tip";

    button.SetText("Hold <b>call</b>");
    Hover(button);
    // The show delay is 2000 ms; the hide timer below is 20000 ms, ten times as long.
    EXPECT_EQ(button.Timers().Interval(CHalyxButton::kTipShowTimer), 2000);
    EXPECT_NE(ShownTipText(), button.TipMarkup()) << "not at once";
    // Fires the show timer at once instead of waiting the delay; ProcessUntil then runs events
    // until the tip window appears.
    button.OnTimer(CHalyxButton::kTipShowTimer);
    ASSERT_TRUE(QtTestApp::ProcessUntil([] { return ShownTip() != nullptr; }));
    EXPECT_EQ(ShownTipText(), button.TipMarkup());
    // The text is shown escaped, so the markup-like "<b>" appears as literal characters.
    EXPECT_TRUE(ShownTipText().contains("Hold &lt;b&gt;call&lt;/b&gt;"));
    EXPECT_FALSE(ShownTipText().contains("<b>"));
    EXPECT_EQ(button.Timers().Interval(CHalyxButton::kTipHideTimer), 20000);
    button.OnTimer(CHalyxButton::kTipHideTimer);
    EXPECT_TRUE(QtTestApp::ProcessUntil([] { return ShownTip() == nullptr; }));

    // Leaving before the delay shows nothing; leaving while it shows takes it away.
    Hover(button);
    QEvent leave(QEvent::Leave);
    // Leaving before the delay stops the show timer, so no tip follows.
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.IsHovered());
    EXPECT_FALSE(button.Timers().IsRunning(CHalyxButton::kTipShowTimer));
    Hover(button);
    button.OnTimer(CHalyxButton::kTipShowTimer);
    ASSERT_TRUE(QtTestApp::ProcessUntil([] { return ShownTip() != nullptr; }));
    // Leaving while the tip shows stops the hide timer and takes the tip away.
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.Timers().IsRunning(CHalyxButton::kTipHideTimer));
    EXPECT_TRUE(QtTestApp::ProcessUntil([] { return ShownTip() == nullptr; }));
}

TEST(CHalyxButton, TipIsAsWideAsItsTextUpToFiveHundredPixels) {
    QWidget parent;
    CHalyxButton button(&parent);
    ASSERT_TRUE(button.LoadImage(kKeyPadPicture));
    parent.show();
    // The tip's own font, so widths are measured as the tip draws them.
    const QFontMetrics metrics(QToolTip::font());
    QString longText;
    for (int i = 0; i < 30; ++i) {
        // Thirty repetitions, trimmed below so no trailing space breaks the word-by-word compare
        // with the shown text.
        longText += QStringLiteral("Transfer to voice mail ");
    }
    struct Row {
        const char* name;
        QString text;
        int lines;  // 0: as many as it takes
    };
    const Row rows[] = {{"a few words", QStringLiteral("Transfer to voice mail"), 1},
                        {"one long sentence", longText.trimmed(), 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        button.SetText(row.text);
        Hover(button);
        button.OnTimer(CHalyxButton::kTipShowTimer);
        ASSERT_TRUE(QtTestApp::ProcessUntil([] { return ShownTip() != nullptr; }));
        const QLabel* tip = ShownTip();
        // Turns the tip's HTML into plain text. U+2028 line separators are treated as line breaks
        // too, so either kind of break splits into lines.
        QString shown = QTextDocumentFragment::fromHtml(tip->text()).toPlainText();
        shown.replace(QChar::LineSeparator, QChar('\n'));
        const QStringList lines = shown.split(QChar('\n'));
        if (row.lines != 0) {
            EXPECT_EQ(lines.size(), row.lines);
            // A height under two line spacings means a single line.
            EXPECT_LT(tip->height(), 2 * metrics.lineSpacing()) << "the tip shows one line";
            EXPECT_GE(tip->width(), metrics.horizontalAdvance(row.text));
        } else {
            EXPECT_GT(lines.size(), 1);
        }
        QString joined;
        for (const QString& line : lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), CHalyxButton::kTipMaxWidth)
                << line.toStdString();
            // Nothing is broken short: a line and the next word would not fit together.
            joined += (joined.isEmpty() ? QString() : QStringLiteral(" ")) + line;
        }
        // Checks the wrapping is greedy: for each line, adding a space and the next line's first
        // word would exceed kTipMaxWidth.
        for (int i = 0; i + 1 < lines.size(); ++i) {
            const QString next = lines[i + 1].section(QChar(' '), 0, 0);
            EXPECT_GT(metrics.horizontalAdvance(lines[i] + QChar(' ') + next),
                      CHalyxButton::kTipMaxWidth);
        }
        EXPECT_EQ(joined, row.text) << "every word shows, in order";
        QEvent leave(QEvent::Leave);
        // Leaves so the tip goes before the next row starts.
        QApplication::sendEvent(&button, &leave);
    }
}

TEST(CHalyxButton, DisabledLookStillClicks) {
    QWidget parent;
    CHalyxButton button(&parent);
    ASSERT_TRUE(button.LoadImage(kKeyPadPicture));
    button.SetDisabled(true);
    parent.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    // SetDisabled changes only the look here: a left click at (5, 5) still emits clicked once.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(1, clicks.count());
}

// A shown button whose pointer rested long enough for its tip.
struct ButtonShowingItsTip {
    // Runs after parent and button are built, in declaration order. tipShows stays false if the
    // tip never appears within ProcessUntil.
    explicit ButtonShowingItsTip(const QString& tip) {
        button.LoadImage(kKeyPadPicture);
        button.SetText(tip);
        parent.show();
        Hover(button);
        button.OnTimer(CHalyxButton::kTipShowTimer);
        tipShows = QtTestApp::ProcessUntil([] { return ShownTip() != nullptr; });
    }
    QWidget parent;
    CHalyxButton button{&parent};
    bool tipShows = false;
};

// The tip goes the moment its button stops being what the tip talks about, as the desktop's
// own tips do; it never lingers over the controls around it.
TEST(CHalyxButton, TipGoesAtOnceWhenItsButtonIsLeftPressedHiddenOrGreyed) {
    struct Row {
        const char* name;
        std::function<void(CHalyxButton&)> act;
    };
    const Row rows[] = {
        {"the pointer leaves after the tip's text changed",
         [](CHalyxButton& button) {
             // The text changes first, so the tip must go on leave even when its text no longer
             // matches the button's.
             button.SetText("Disconnecting...");
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(&button, &leave);
         }},
        {"pressed by the pointer",
         [](CHalyxButton& button) {
             QTest::mousePress(&button, Qt::LeftButton, {}, {5, 5});
         }},
        {"pressed by Space", [](CHalyxButton& button) { QTest::keyPress(&button, Qt::Key_Space); }},
        {"greyed", [](CHalyxButton& button) { button.SetDisabled(true); }},
        {"hidden", [](CHalyxButton& button) { button.hide(); }},
    };
    // Each row builds a fresh button with its tip showing. Right after the action, with no events
    // processed, the tip must be gone and its hide timer stopped.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ButtonShowingItsTip shown("Connected");
        ASSERT_TRUE(shown.tipShows);
        row.act(shown.button);
        EXPECT_EQ(ShownTip(), nullptr) << "still showing " << ShownTipText().toStdString();
        EXPECT_FALSE(shown.button.Timers().IsRunning(CHalyxButton::kTipHideTimer));
    }
}

// A click where a tip lies goes to the control beneath the tip, not to the tip.
TEST(CHalyxButton, TipLetsClicksThroughToTheControlsItCovers) {
    ButtonShowingItsTip shown("Call");
    ASSERT_TRUE(shown.tipShows);
    const QWindow* window = ShownTip()->windowHandle();
    ASSERT_NE(window, nullptr);
    // The tip window ignores input and shows without taking activation.
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(ShownTip()->testAttribute(Qt::WA_ShowWithoutActivating));
    QEvent leave(QEvent::Leave);
    // Leaves so this test's tip is gone before the next test.
    QApplication::sendEvent(&shown.button, &leave);
}

TEST(CHalyxButton, TipNamesTheKeyThatPressesTheButton) {
    QWidget parent;
    CHalyxButton button(&parent);
    button.SetText("Call");
    EXPECT_EQ(QTextDocumentFragment::fromHtml(button.TipMarkup()).toPlainText(), "Call");
    button.setShortcut(QKeySequence(Qt::Key_F2));
    // A shortcut is named in the tip's text only; accessibleName keeps the bare action text.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(button.TipMarkup()).toPlainText(), "Call (F2)");
    EXPECT_EQ(button.accessibleName(), "Call") << "the name stays the action's";
}

TEST(LabelGradientBands, AtMostAHundredBandsReachingTheRightEdge) {
    const QColor start(0, 100, 200);
    const QColor end(255, 100, 0);
    // Zero width gives no bands.
    EXPECT_TRUE(LabelGradientBands(QRect(0, 0, 0, 10), start, end).empty());

    struct Row {
        int width;
        size_t bands;
        int bandWidth;
    };
    // Up to 100 pixels wide, each band is one pixel. Beyond that there are 100 bands of width /
    // 100 pixels, rounded down: 250 gives 2 and 399 gives 3. The last band still ends at left +
    // width.
    const Row rows[] = {{1, 1, 1}, {50, 50, 1}, {100, 100, 1}, {250, 100, 2}, {399, 100, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        const auto bands = LabelGradientBands(QRect(5, 2, row.width, 10), start, end);
        ASSERT_EQ(row.bands, bands.size());
        EXPECT_EQ(5, bands.front().rect.left());
        EXPECT_EQ(row.bandWidth, bands.front().rect.width());
        EXPECT_EQ(5 + row.width, bands.back().rect.left() + bands.back().rect.width());
        EXPECT_EQ(start, bands.front().colour);
        EXPECT_EQ(10, bands.back().rect.height());
    }
    // 100 bands: red climbs by 255 * 256 / 100 / 256 a band, blue falls, green stays.
    const auto bands = LabelGradientBands(QRect(0, 0, 100, 1), start, end);
    // Traced: red steps by (255 << 8) / 100 = 652 a band in 1/256 units, so band 50 has red 32600
    // >> 8 = 127. Blue steps by -512, so band 50 has blue 200 - 100 = 100.
    EXPECT_EQ(QColor(((255 << 8) / 100 * 50) >> 8, 100, 200 + (((-200 << 8) / 100 * 50) >> 8)),
              bands[50].colour);
    // Band 99 stops short of the end colour: red 652 * 99 >> 8 = 252, blue 200 + (-50688 >> 8) =
    // 2.
    EXPECT_EQ(QColor(252, 100, 2), bands[99].colour);
}

TEST(CLabel, ToolTipOnlyWhileTheTextIsCutAndAsPlainText) {
    QWidget parent;
    CLabel label(&parent);
    ASSERT_TRUE(label.Create("", Qt::AlignLeft, QRect(0, 0, 60, 16), 1001));
    label.SetText("Short");
    // The tip text is set only once a paint finds the text cut; 60 pixels is enough for "Short".
    label.grab();
    EXPECT_TRUE(label.ToolTipText().isEmpty());
    EXPECT_TRUE(label.toolTip().isEmpty());

    const QString longText = "A <i>rather</i> long name that never fits";
    label.SetText(longText);
    label.grab();
    EXPECT_EQ(longText, label.ToolTipText());
    // The tip escapes the markup, so the italic tag shows as text.
    EXPECT_TRUE(label.toolTip().contains("&lt;i&gt;rather"));

    label.SetText("");
    // Emptying the text clears the tip at once, with no paint needed.
    EXPECT_TRUE(label.ToolTipText().isEmpty());
    EXPECT_TRUE(label.toolTip().isEmpty());

    label.SetText(longText);
    label.grab();
    label.resize(2000, 16);
    label.grab();
    // Widening the label until the text fits clears the tip at the next paint.
    EXPECT_TRUE(label.ToolTipText().isEmpty());
}

// True when some pixel of the picture is darker than the white background.
bool HasDarkPixel(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // qGray below 128 counts as dark.
            if (qGray(image.pixel(x, y)) < 128) {
                return true;
            }
        }
    }
    return false;
}

TEST(CLabel, BlinkingTextVanishesIntoTheBackgroundEveryOtherTick) {
    QWidget parent;
    CLabel label(&parent);
    ASSERT_TRUE(label.Create("Ringing", Qt::AlignLeft, QRect(0, 0, 120, 20), 1001));
    label.SetBkColor(Qt::white);
    label.SetTextColor(Qt::black);
    EXPECT_TRUE(HasDarkPixel(label.grab().toImage()));

    label.FlashText(true);
    EXPECT_EQ(CLabel::kBlinkMs, label.Timers().Interval(CLabel::kTimerBlink));
    // Turning blinking on starts the kBlinkMs timer and hides the text at once.
    EXPECT_FALSE(HasDarkPixel(label.grab().toImage()));
    // Each tick swaps between shown and hidden.
    label.OnTimer(CLabel::kTimerBlink);
    EXPECT_TRUE(HasDarkPixel(label.grab().toImage()));
    label.OnTimer(CLabel::kTimerBlink);
    EXPECT_FALSE(HasDarkPixel(label.grab().toImage()));

    label.FlashText(false);
    // Turning blinking off stops the timer and leaves the text shown.
    EXPECT_FALSE(label.Timers().IsRunning(CLabel::kTimerBlink));
    EXPECT_TRUE(HasDarkPixel(label.grab().toImage()));
}

TEST(CLabel, GradientFillRunsFromTheColourToTheGradientColour) {
    QWidget parent;
    CLabel label(&parent);
    ASSERT_TRUE(label.Create("", Qt::AlignLeft, QRect(0, 0, 200, 10), 1001));
    label.SetBkColor(QColor(0, 0, 255), QColor(255, 0, 0), true);
    const QImage shown = label.grab().toImage();
    // The left edge is exactly the first colour. The right edge is only required to be near the
    // second, with red above 240 and blue below 15.
    EXPECT_EQ(QColor(0, 0, 255), shown.pixelColor(0, 5));
    EXPECT_GT(shown.pixelColor(199, 5).red(), 240);
    EXPECT_LT(shown.pixelColor(199, 5).blue(), 15);
}

}  // namespace
