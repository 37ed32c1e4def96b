/*
 * Ties a pane's history list to a skinned vertical scroll bar. CreateScrollBar makes the bar,
 * hands it to the list and routes the bar's vScroll signal to OnVScroll, which passes the code to
 * ScrollHistoryList. The wheel takes the same path while the bar shows. Nothing scrolls until
 * CreateScrollBar has succeeded.
 */
#include "panes/CHistoryListPane.h"

#include <QWheelEvent>

#include "lists/ListScrolling.h"

CHistoryListPane::CHistoryListPane(int kind, QWidget* parent) : CListenerPane(kind, parent) {}

CHistoryListPane::~CHistoryListPane() = default;

bool CHistoryListPane::CreateScrollBar(CHalyxHistoryList& list, int barId) {
    bar_ = new CHalyxScrollBar(this);
    if (!bar_->Create(CXeScrollBarBase::kStyleVertical, QRect(0, 0, 1, 1), this, barId)) {
        return false;
    }
    // Set only once the bar exists, so after a failed create OnVScroll still finds no list and
    // does nothing.
    list_ = &list;
    list.SetScrollBar(bar_);
    connect(bar_, &CXeScrollBarBase::vScroll, this, &CHistoryListPane::OnVScroll);
    return true;
}

void CHistoryListPane::ReloadList() {
    if (list_) {
        list_->MarkForRefill();
        list_->Reload();
    }
}

void CHistoryListPane::OnVScroll(int code, int position) {
    if (bar_ && list_) {
        ScrollHistoryList(*bar_, *list_, code, position);
    }
}

void CHistoryListPane::wheelEvent(QWheelEvent* event) {
    if (!bar_ || !bar_->isVisible()) {
        CListenerPane::wheelEvent(event);
        return;
    }
    ScrollByWheel(event->angleDelta().y(), [this](int code) { OnVScroll(code, 0); });
}
