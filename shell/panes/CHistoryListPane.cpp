/*
 * Base for list panes that scroll a history list with their own bar. The bar's signals and the
 * wheel both go through OnVScroll, which computes a new position, sets it on the bar and reloads
 * the list.
 */
#include "shell/panes/CHistoryListPane.h"

#include <QWheelEvent>

#include "views/ScrollCommand.h"

CHistoryListPane::CHistoryListPane(int kind, QWidget* parent) : CListenerPane(kind, parent) {}

CHistoryListPane::~CHistoryListPane() = default;

bool CHistoryListPane::CreateScrollBar(CHalyxHistoryList& list, int barId) {
    bar_ = new CHalyxScrollBar(this);
    if (!bar_->Create(CXeScrollBarBase::kStyleVertical, QRect(0, 0, 1, 1), this, barId)) {
        return false;
    }
    // list_ is set only once the bar exists, so after a failed Create, OnVScroll and ReloadList do
    // nothing.
    list_ = &list;
    list.SetScrollBar(bar_);
    connect(bar_, &CXeScrollBarBase::vScroll, this, &CHistoryListPane::OnVScroll);
    return true;
}

void CHistoryListPane::ReloadList() {
    if (list_) {
        list_->refillMark = 1;
        list_->Reload();
    }
}

void CHistoryListPane::OnVScroll(int code, int position) {
    if (!bar_ || !list_ || code == SB_ENDSCROLL) {
        return;
    }
    int minimum = 0;
    int maximum = 0;
    bar_->GetRange(minimum, maximum);
    // Only thumb codes carry a position; other codes pass 0 as the track.
    const int track = code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? position : 0;
    const int next = NextScrollPosition(code, bar_->GetPos(), minimum, bar_->Highest(),
                                        list_->GetRowHeight(), bar_->Page(), track);
    bar_->SetPos(next, true);
    ReloadList();
}

void CHistoryListPane::wheelEvent(QWheelEvent* event) {
    if (!bar_ || !bar_->isVisible()) {
        CListenerPane::wheelEvent(event);
        return;
    }
    const int lines = WheelLines(event->angleDelta().y());
    if (lines == 0) {
        return;
    }
    // Each wheel line is a step of its own, with a full reload per step; a positive count scrolls
    // up.
    for (int i = 0; i < (lines > 0 ? lines : -lines); ++i) {
        OnVScroll(lines > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    }
    OnVScroll(SB_ENDSCROLL, 0);
}
