#pragma once

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

#include "controls/NumberedTimers.h"
#include "controls/ShownString.h"

// One vertical band of a label's gradient background.
struct GradientBand {
    QRect rect;
    QColor colour;
};

// The bands that fill a label's area from left to right: as many as the width in pixels, at
// most 100; each band's colour moves from start to end in steps of 1/256.
std::vector<GradientBand> LabelGradientBands(const QRect& area, const QColor& start,
                                             const QColor& end);

// The console's static text: its own font and colours, a solid or gradient background, blinking
// text, one line with an ellipsis (or, when asked, as many lines as the words need), and the whole
// text in a tool tip while it does not fit. The text is always shown as plain text. GUI thread.
class CLabel : public QFrame {
    Q_OBJECT

public:
    enum BlinkKind { kBlinkNone = 0, kBlinkText = 1, kBlinkBackground = 2 };
    enum LinkMode { kLinkNone = 0, kLinkWeb = 1, kLinkMail = 2 };
    static constexpr uint32_t kTimerBlink = 1;
    static constexpr int kBlinkMs = 500;

    explicit CLabel(QWidget* parent = nullptr);
    ~CLabel() override;

    // Places the label with its text, alignment and control id and takes the font from the
    // parent's font.
    bool Create(const QString& text, Qt::Alignment alignment, const QRect& rect, int id);

    void SetBkColor(const QColor& colour, const QColor& gradientColour = QColor(),
                    bool gradient = false);
    void SetTextColor(const QColor& colour);
    // A text from outside, prepared for the screen; the tool tip shows it as it was prepared.
    void SetText(const ShownString& text);
    // The console's own words.
    void SetText(const QString& own);
    const QString& Text() const { return text_.Text(); }
    void SetFontBold(bool bold);
    void SetFontName(const QString& name);
    void SetFontUnderline(bool underline);
    void SetFontItalic(bool italic);
    void SetFontSize(float points);
    void SetSunken(bool sunken);
    void SetBorder(bool border);
    void SetTransparent(bool transparent);
    void FlashText(bool flash);
    void FlashBackground(bool flash);
    void SetLink(bool link, const QString& value);
    void SetLinkCursor(const QCursor& cursor);
    void SetFontRotation(int degrees);
    void SetFont(const QFont& font);
    void SetMailLink(bool link, const QString& value);
    // The text wraps at word breaks onto further lines instead of being cut at the first.
    void SetWordWrap(bool wrap);
    // The height the whole text needs at that width, frame included (one line at least).
    int HeightForText(int width) const;
    // The label shows part of what owner tells of itself: a reader hears it from the owner, never
    // by itself as loose text of the window around it.
    void SetLabelFor(QWidget* owner) { labelFor_ = owner; }
    QWidget* LabelFor() const { return labelFor_; }

    const QFont& Font() const { return font_; }
    int Blink() const { return blinkKind_; }
    bool BlinkPhase() const { return blinkPhase_; }
    int LinkKind() const { return linkMode_; }
    const QString& LinkValue() const { return linkValue_; }
    // The text the tool tip shows, empty while the text fits.
    const QString& ToolTipText() const { return toolTipText_; }
    NumberedTimers& Timers() { return timers_; }
    void OnTimer(uint32_t id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Redraw();
    void StopBlink();
    void UpdateFrame();
    void UpdateToolTip(bool truncated);

    QColor textColour_ = Qt::black;
    std::optional<QColor> solidColour_;
    QColor gradientStart_;
    QColor gradientEnd_;
    bool gradient_ = false;
    QFont font_;
    ShownString text_;
    QString toolTipText_;
    QPointer<QWidget> labelFor_;
    bool blinkPhase_ = false;
    int blinkKind_ = kBlinkNone;
    bool transparent_ = false;
    bool sunken_ = false;
    bool border_ = false;
    bool wordWrap_ = false;
    int linkMode_ = kLinkNone;
    QString linkValue_;
    int rotation_ = 0;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    NumberedTimers timers_;
};
