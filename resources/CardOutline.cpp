/*
 * Builds a card's closed outline from one of two fixed corner lists, chosen by style, in the
 * card's own 146 x 106 coordinates.
 */
#include "resources/CardOutline.h"

#include <QPointF>
#include <QPolygonF>
#include <span>

QPainterPath CardOutline(int style) {
    static const QPointF kStyle1[] = {{5, 25},   {25, 10},  {125, 10},  {142, 25},
                                      {142, 86}, {134, 96}, {120, 102}, {114, 104},
                                      {30, 104}, {15, 98},  {5, 85}};
    static const QPointF kStyle2[] = {{3, 10},    {142, 10}, {142, 94},
                                      {135, 103}, {10, 103}, {3, 96}};
    // Only style 0 takes the eleven-corner list; every other value, including ones outside 0 and
    // 1, gets the six-corner outline.
    const std::span<const QPointF> points =
        style == 0 ? std::span<const QPointF>(kStyle1) : std::span<const QPointF>(kStyle2);
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
    // Joins the last corner back to the first, so fills and clips see one closed shape.
    path.closeSubpath();
    return path;
}
