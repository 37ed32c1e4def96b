/*
 * Builds the picture that follows the cursor during a drag. CreateDragImage asks the subclass for
 * a size, fills a transparent image, draws a white box with a dark border, and then lets the
 * subclass draw its payload inside. Text draws on one line no wider than kMaxWidth; a picture
 * draws itself as it is.
 */
#include "frame/CDragDropData.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include "controls/ShownText.h"

QImage CDragDropData::CreateDragImage(const QWidget* source, QRect& rect) {
    const QFont font = source != nullptr ? source->font() : QApplication::font();
    // A zero size, such as a null picture's, still gives a 1×1 image to paint on.
    const QSize size = GetImageSize(font).expandedTo(QSize(1, 1));
    rect = QRect(QPoint(0, 0), size);
    // Outside the box the image is clear, so only the box follows the cursor.
    image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
    QPainter p(&image_);
    p.setFont(font);
    p.setPen(QColor(7, 33, 49));
    p.setBrush(Qt::white);
    // One pixel off the right and bottom keeps the outline inside the image instead of past its
    // edges.
    p.drawRect(rect.adjusted(0, 0, -1, -1));
    DrawImage(p, rect);
    return image_;
}

QString CDragDropText::ShownLabel() const {
    // The number may come from the exchange; the drop still carries it as it came.
    return ShownOneLine(text_, CharsForWidth(kMaxWidth)).Text();
}

QSize CDragDropText::GetImageSize(const QFont& font) const {
    const QFontMetrics metrics(font);
    const QRect measured =
        metrics.boundingRect(QRect(0, 0, 100, 50), Qt::TextSingleLine, ShownLabel());
    const int right = measured.x() + measured.width();
    // A label whose measured box ends at x 80 gives a box 84 wide. One that reaches 151 or more
    // gets the full 154.
    return QSize(right >= kMaxWidth - 3 ? kMaxWidth : right + 4, measured.height() + 4);
}

void CDragDropText::DrawImage(QPainter& painter, const QRect& rect) const {
    const QFontMetrics metrics(painter.font());
    const QString shown = metrics.elidedText(ShownLabel(), Qt::ElideRight, rect.width());
    painter.setPen(QColor(7, 33, 49));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

QSize CDragDropPicture::GetImageSize(const QFont&) const {
    return picture_.size();
}

void CDragDropPicture::DrawImage(QPainter& painter, const QRect& rect) const {
    painter.drawImage(rect.topLeft(), picture_);
}
