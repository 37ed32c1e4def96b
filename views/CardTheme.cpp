/*
 * Holds the fixed geometry of the two card styles and builds painter paths from a style's outline
 * polygon. GetCardTheme returns function-local statics, so the returned references stay valid for
 * the whole program. CardFramePath unites the outline with a rounded header tab into one path.
 */
#include "views/CardTheme.h"

#include <QPolygon>
#include <QRectF>
#include <algorithm>

#include "views/CardRules.h"

const CardTheme& GetCardTheme(int cardType) {
    static const CardTheme kStyle1{15,
                                   100,
                                   132,
                                   25,
                                   30,
                                   30,
                                   1,
                                   120,
                                   35,
                                   8,
                                   {{5, 25},
                                    {25, 10},
                                    {125, 10},
                                    {142, 25},
                                    {142, 86},
                                    {134, 96},
                                    {120, 102},
                                    {114, 104},
                                    {30, 104},
                                    {15, 98},
                                    {5, 85},
                                    {5, 25}}};
    static const CardTheme kStyle2{
        15,
        102,
        132,
        25,
        30,
        12,
        1,
        130,
        35,
        8,
        {{3, 10}, {142, 10}, {142, 94}, {135, 103}, {10, 103}, {3, 96}, {3, 10}}};
    // 0 selects the first style; any other value, negative ones included, selects the second.
    return cardType == 0 ? kStyle1 : kStyle2;
}

// The outline lists its first point again at its end; closeSubpath closes the path either way.
QPainterPath CardOutlinePath(const CardTheme& theme) {
    QPolygon outline;
    for (const QPoint& point : theme.outline) {
        outline << point;
    }
    QPainterPath path;
    path.addPolygon(outline);
    path.closeSubpath();
    return path;
}

QPainterPath CardFramePath(const CardTheme& theme) {
    // The tab begins 8 pixels left of headerLeft but never left of the outline's first point. With
    // a first x of 5 and a headerLeft of 30, it begins at 22.
    const int left = std::max(theme.outline.front().x(), theme.headerLeft - 8);
    QPainterPath tab;
    tab.addRoundedRect(QRectF(left, 0, kCardWidth - 4 - left, kCardHeaderBandHeight + 6), 6, 6);
    // The union is simplified so the outline and the tab form one shape without their inner edges.
    return CardOutlinePath(theme).united(tab).simplified();
}
