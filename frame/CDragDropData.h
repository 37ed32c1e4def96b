#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <string>

class QPainter;
class QWidget;

// What is being dragged: a number or a picture, with the picture that follows the cursor.
class CDragDropData {
public:
    virtual ~CDragDropData() = default;

    // The drag image: a white box with a dark border around the payload; rect receives its
    // size at (0, 0).
    QImage CreateDragImage(const QWidget* source, QRect& rect);
    virtual QSize GetImageSize(const QFont& font) const = 0;
    virtual void DrawImage(QPainter& painter, const QRect& rect) const = 0;
    // The image last built, null before.
    const QImage& Image() const { return image_; }

private:
    QImage image_;
};

// A number (or any short text) being dragged.
class CDragDropText final : public CDragDropData {
public:
    static constexpr int kMaxWidth = 154;

    explicit CDragDropText(std::string text = {}) : text_(std::move(text)) {}
    const std::string& GetData() const { return text_; }

    // The text's width and height plus 4, never wider than 154 pixels.
    QSize GetImageSize(const QFont& font) const override;
    // Centred on one line, cut with an ellipsis where it does not fit.
    void DrawImage(QPainter& painter, const QRect& rect) const override;

private:
    QString ShownLabel() const;

    std::string text_;
};

// A picture being dragged. It holds its own copy, so a source that rebuilds its pictures during
// the drag leaves it intact.
class CDragDropPicture final : public CDragDropData {
public:
    explicit CDragDropPicture(QImage picture = {}) : picture_(std::move(picture)) {}
    const QImage& GetData() const { return picture_; }

    QSize GetImageSize(const QFont& font) const override;
    void DrawImage(QPainter& painter, const QRect& rect) const override;

private:
    QImage picture_;
};
