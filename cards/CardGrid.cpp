/*
 * Lays out the card list as a grid of fixed cells, picks the card that a dragged card lands on by
 * the share of its area covered, decides whether a drop swaps two cards, and plans which watched
 * phone fills which card. Compute derives the columns, rows, content size and gap from the width,
 * and CardRect places a card from those. The functions share no state.
 */
#include "cards/CardGrid.h"

#include <algorithm>
#include <cstdint>

#include "base/StringUtils.h"
#include "cards/CardRules.h"

CardGrid CardGrid::Compute(int clientWidth, int cardCount) {
    CardGrid grid;
    // Every width gives at least one column. For example, width 620 with 10 cards gives 620/151 =
    // 4 columns, and (10+3)/4 = 3 rows.
    grid.columns = std::max(1, clientWidth / kCellWidth);
    grid.rows = (cardCount + grid.columns - 1) / grid.columns;
    grid.contentWidth = clientWidth;
    // An empty list still keeps one cell's height.
    grid.contentHeight = cardCount > 0 ? grid.rows * kCellHeight + kMargin : kCellHeight;
    if (grid.rows >= 2 && grid.columns >= 2) {
        const int spread =
            (clientWidth - grid.columns * kCardWidth - 2 * kMargin) / (grid.columns - 1);
        // A spread under 6 pixels falls back to the margin. With one row or one column, the gap
        // stays kMargin.
        grid.gap = spread < 6 ? kMargin : spread;
    }
    return grid;
}

QRect CardGrid::CardRect(int index, int scrollPosition) const {
    const int row = index / columns;
    const int column = index % columns;
    return QRect(column * (gap + kCardWidth) + kMargin,
                 row * kCellHeight - scrollPosition + kMargin, kCardWidth, kCardHeight);
}

int PickDropTarget(const QRect& dragged, const std::vector<QRect>& cards, int draggedIndex) {
    int best = -1;
    // Shares compared as fractions a/b without rounding, so exactly three tenths never counts.
    int64_t bestOverlap = 0;
    // bestArea starts at 1 so the first overlap beats 0/1.
    int64_t bestArea = 1;
    for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
        const QRect& card = cards[static_cast<size_t>(i)];
        if (i == draggedIndex || card.isEmpty()) {
            continue;
        }
        const QRect overlap = dragged.intersected(card);
        if (overlap.isEmpty()) {
            continue;
        }
        const int64_t overlapArea = int64_t{overlap.width()} * overlap.height();
        const int64_t area = int64_t{card.width()} * card.height();
        // The shares are compared by cross-multiplying. On a tie the earlier card stays.
        if (overlapArea * bestArea > bestOverlap * area) {
            best = i;
            bestOverlap = overlapArea;
            bestArea = area;
        }
    }
    // An overlap of 3000 on area 10000 gives 30000 > 30000, which is false, so there is no target.
    if (best >= 0 && bestOverlap * 10 > bestArea * kDropOverlapTenths) {
        return best;
    }
    return -1;
}

bool IsCardSwap(const std::string& draggedNumber, const std::string& targetNumber,
                const std::string& ownNumber) {
    // Numbers compare ignoring case.
    return !StringUtils::EqualsIgnoringCase(draggedNumber, ownNumber) &&
           !StringUtils::EqualsIgnoringCase(targetNumber, ownNumber);
}

std::vector<std::pair<size_t, WatchedPhone*>> PlanCardSync(
    const std::vector<std::string>& watched, const std::string& ownNumber, size_t cardCount,
    const std::function<WatchedPhone*(const std::string&)>& findPhone) {
    std::vector<std::pair<size_t, WatchedPhone*>> plan;
    // Position 0 is the own card. A position is used up only when a phone is found.
    size_t position = 1;
    for (const std::string& number : watched) {
        if (position >= cardCount) {
            break;
        }
        if (number == ownNumber) {
            continue;
        }
        if (WatchedPhone* phone = findPhone(number)) {
            plan.emplace_back(position, phone);
            ++position;
        }
    }
    return plan;
}
