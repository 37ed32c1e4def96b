#pragma once

#include <QRect>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct WatchedPhone;

// The grid the card list lays its cards out in: fixed cells, as many columns as the width
// holds, and columns spread over the width once there is more than one row.
struct CardGrid {
    static constexpr int kCellWidth = 151;
    static constexpr int kCellHeight = 111;
    static constexpr int kMargin = 5;

    int columns = 1;
    int rows = 0;
    int gap = kMargin;
    int contentWidth = 0;
    int contentHeight = kCellHeight;

    static CardGrid Compute(int clientWidth, int cardCount);
    // The rectangle of the card at index (cards fill rows left to right), in list coordinates
    // with the list scrolled down by scrollPosition pixels.
    QRect CardRect(int index, int scrollPosition) const;
};

// Overlap shares below or at this (in tenths of the covered card's area) find no drop target.
inline constexpr int kDropOverlapTenths = 3;

// The card a dragged card is dropped on: among the other cards, the one whose area it covers
// the largest share of, when that share exceeds three tenths; -1 when none does.
int PickDropTarget(const QRect& dragged, const std::vector<QRect>& cards, int draggedIndex);

// Two cards swap places unless one of them is the operator's own card; a drop that touches the
// own card is an action on the target instead.
bool IsCardSwap(const std::string& draggedNumber, const std::string& targetNumber,
                const std::string& ownNumber);

// Which phone goes to which card after the watch list changed: the watch list's entries in
// order, without the own extension, go to the cards from position 1 on (the own card stays);
// an entry without a phone takes no card. Stops at the end of the list or of the cards.
std::vector<std::pair<size_t, WatchedPhone*>> PlanCardSync(
    const std::vector<std::string>& watched, const std::string& ownNumber, size_t cardCount,
    const std::function<WatchedPhone*(const std::string&)>& findPhone);
