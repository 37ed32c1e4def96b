#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>

// How the text layout measures text: a font's metrics in the windows, a fixed-width stand-in
// in tests.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // The width of the text in one line.
    virtual int TextWidth(const QString& text) const = 0;
    // The height of one line of text.
    virtual int LineHeight() const = 0;
    virtual int AverageCharWidth() const = 0;
    // Extra space put between characters.
    virtual int CharacterSpacing() const { return 0; }
};

// Measures with a font, as the window paints it.
class FontTextMeasurer : public TextMeasurer {
public:
    explicit FontTextMeasurer(const QFont& font) : metrics_(font) {}
    int TextWidth(const QString& text) const override { return metrics_.horizontalAdvance(text); }
    int LineHeight() const override;
    int AverageCharWidth() const override { return metrics_.averageCharWidth(); }

private:
    QFontMetrics metrics_;
};
