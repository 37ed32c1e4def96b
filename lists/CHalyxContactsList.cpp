/*
 * Hosts the contacts tree beside a vertical scroll bar at the right edge, and turns the bar's
 * codes and wheel turns into a scroll position that the tree reads when it rebuilds its rows.
 * Create must run first: it stores the store, kind and main window and builds the bar and the
 * tree, and until then Refresh, OnVScroll and Wheel do nothing. Each scroll change ends in
 * Refresh, which lays the rows out again from the new position.
 */
#include "lists/CHalyxContactsList.h"

#include <QResizeEvent>
#include <QWheelEvent>

#include "lists/CHalyxContactsTreeCtrl.h"
#include "lists/ContactsTreeLayout.h"
#include "lists/ScrollCommand.h"

CHalyxContactsList::CHalyxContactsList(QWidget* parent, const PointerSource& pointer)
    : QWidget(parent), pointer_(pointer) {
    setObjectName("ContactsList");
    setProperty("controlId", kControlId);
}

CHalyxContactsList::~CHalyxContactsList() = default;

bool CHalyxContactsList::Create(CContactStore* store, std::function<int()> kind,
                                const TargetHandle& mainWindow) {
    store_ = store;
    kind_ = std::move(kind);
    mainWindow_ = mainWindow;
    // The bar and tree are Qt children of the list, held through QPointer so the null checks
    // elsewhere see them go.
    bar_ = new CHalyxScrollBar(this);
    if (!bar_->Create(CXeScrollBarBase::kStyleVertical,
                      QRect(width() - kScrollBarWidth, 0, kScrollBarWidth, height()), this,
                      kScrollBarId)) {
        return false;
    }
    connect(bar_, &CXeScrollBarBase::vScroll, this, &CHalyxContactsList::OnVScroll);
    tree_ = new CHalyxContactsTreeCtrl(*this, this, pointer_);
    // The tree gets at least 1x1 pixels, even before the list has a size.
    tree_->setGeometry(0, 0, std::max(1, width() - kScrollBarWidth), std::max(1, height()));
    tree_->show();
    return true;
}

void CHalyxContactsList::Refresh() {
    if (tree_) {
        tree_->RebuildRows();
        tree_->update();
    }
}

void CHalyxContactsList::Search(const std::string& text) {
    if (store_ == nullptr) {
        return;
    }
    // Refreshes only when the search reports a change.
    if (SearchContacts(*store_, text, filterActive_)) {
        Refresh();
    }
}

void CHalyxContactsList::OnVScroll(int code, int position) {
    if (!bar_ || !tree_ || code == SB_ENDSCROLL) {
        return;
    }
    int minimum = 0;
    int maximum = 0;
    bar_->GetRange(minimum, maximum);
    // A line code with a non-zero position comes from Wheel and moves kWheelStep pixels; a line
    // code from the bar itself, with 0, moves one contact row.
    const bool wheel = (code == SB_LINEUP || code == SB_LINEDOWN) && position != 0;
    const int step = wheel ? kWheelStep : tree_->ContactRowHeight();
    // Only the thumb codes carry a target position; every other code passes 0.
    const int track = code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? position : 0;
    bar_->SetPos(NextScrollPosition(code, bar_->GetPos(), minimum, bar_->Highest(), step,
                                    bar_->Page(), track),
                 true);
    Refresh();
}

void CHalyxContactsList::Wheel(int delta) {
    if (!bar_ || !bar_->isVisible()) {
        return;
    }
    const int lines = WheelLines(delta);
    // One line step per wheel line, each with its own refresh; a positive delta scrolls up.
    for (int i = 0; i < (lines > 0 ? lines : -lines); ++i) {
        OnVScroll(lines > 0 ? SB_LINEUP : SB_LINEDOWN, 1);
    }
    // An end code closes the series, and OnVScroll ignores it.
    if (lines != 0) {
        OnVScroll(SB_ENDSCROLL, 0);
    }
}

void CHalyxContactsList::wheelEvent(QWheelEvent* event) {
    Wheel(event->angleDelta().y());
    event->accept();
}

void CHalyxContactsList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (bar_) {
        bar_->setGeometry(width() - kScrollBarWidth, 0, kScrollBarWidth, height());
    }
    if (tree_) {
        tree_->setGeometry(0, 0, std::max(1, width() - kScrollBarWidth), height());
    }
}
