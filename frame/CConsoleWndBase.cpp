/*
 * Draws and moves a console pane's frame: a rounded, gradient-filled outline with a white content
 * box, the title icon and text, and a collapse button whose picture changes while the mouse is
 * over it. The frame is rendered into an image that only grows and is copied on each paint, so
 * RenderFrame must run after any change to the colours, title or size. Dragging the pane moves it
 * inside its parent under a rounded mask and asks the host for a dock target. On release the pane
 * either hands the drop to the host or slides back along a queued path stepped by a timer. An
 * application-wide event filter activates the pane on any press or focus inside it and remembers
 * the focus to put back after a click.
 */
#include "frame/CConsoleWndBase.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "base/WriteLog.h"
#include "controls/WindowUtilities.h"
#include "frame/DockDragState.h"
#include "frame/PaneHost.h"
#include "frame/PaneLayoutRules.h"
#include "paneids/PaneKind.h"
#include "profile/WinLayout.h"
#include "resources/Resources.h"

namespace {

constexpr int kDownImage = 642;
constexpr int kStopImage = 641;
constexpr int kCorner = 15;

struct FrameColours {
    QColor top, bottom, line;
};

const QImage& SharedImage(int id, const char* failure) {
    // Loaded once per process; a picture that is missing is reported once and not drawn.
    static std::map<int, QImage> images;
    auto it = images.find(id);
    if (it == images.end()) {
        // A null image stays in the map too, so the log line below is written only on this first
        // lookup; the returned references stay valid because std::map never moves its elements.
        it = images.emplace(id, Resources::Image(id)).first;
        if (it->second.isNull()) {
            WriteLog("%s", failure);
        }
    }
    return it->second;
}

QRectF ArcBox(qreal x, qreal y, qreal size) {
    return QRectF(x, y, size, size);
}

// The arcs run clockwise from the start angle with y pointing down; Qt's arcs run the other
// way, so the angles are negated.
void AddArc(QPainterPath& path, const QRectF& box, qreal start, qreal sweep) {
    path.arcTo(box, -start, -sweep);
}

void AddRoundRectPath(QPainterPath& path, qreal x, qreal y, qreal width, qreal height) {
    // The corner diameter is at most 12 and no more than the shorter side: a 100 by 8 box gets
    // 8-pixel corners, a 100 by 50 box 12-pixel ones.
    const qreal d = std::min({width, height, qreal(12)});
    path.arcMoveTo(ArcBox(x, y, d), -180);
    AddArc(path, ArcBox(x, y, d), 180, 90);
    // The right and bottom arc boxes sit one pixel further in, so the outline's far edges land on
    // the last pixel inside width and height.
    AddArc(path, ArcBox(x + width - d - 1, y, d), 270, 90);
    AddArc(path, ArcBox(x + width - d - 1, y + height - d - 1, d), 0, 90);
    AddArc(path, ArcBox(x, y + height - d - 1, d), 90, 90);
    path.closeSubpath();
}

}  // namespace

CConsoleWndBase::CConsoleWndBase(int kind, QWidget* parent)
    : QWidget(parent),
      timers_([this](uint32_t id) { OnTimer(id); }),
      kind_(kind),
      maxWidth_(PaneMetrics::kDefaultMaxWidth),
      maxHeight_(PaneMetrics::kDefaultMaxHeight) {
    // Loading both pictures here puts any failure in the log when the first pane is built, not at
    // its first paint.
    SharedImage(kDownImage, "Can't load down image\n");
    SharedImage(kStopImage, "Can't load stop image\n");
    title_ = QString::fromStdString(PaneTitle(kind));
    // Zero means the kind has no icon; titleIcon_ then stays null, and the title text, which is
    // drawn only beside the icon, is not drawn either.
    if (PaneIconId(kind) != 0) {
        titleIcon_ = Resources::Image(PaneIconId(kind));
    }
    // The paint copies the opaque frame image over the frame, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    // Tracking moves without a pressed button lets mouseMoveEvent update the collapse button's
    // hover picture.
    setMouseTracking(true);
    setAccessibleName(title_);
    // Filtering every widget's events lets eventFilter see presses and focus changes in child
    // controls, which would otherwise never reach the pane.
    qApp->installEventFilter(this);
}

CConsoleWndBase::~CConsoleWndBase() = default;

WinLayout* CConsoleWndBase::Layout() const {
    return host_ != nullptr ? host_->Layout() : nullptr;
}

void CConsoleWndBase::SetHost(PaneHost* host) {
    host_ = host;
    // The active flag comes from the saved layout, so a restored pane gets its right frame colours
    // before its first paint.
    if (WinLayout* layout = Layout()) {
        active_ = layout->IsPaneActive(kind_) != 0;
    }
    RenderFrame();
}

void CConsoleWndBase::SetKind(int kind) {
    kind_ = kind;
    SetTitle(QString::fromStdString(PaneTitle(kind)));
}

void CConsoleWndBase::SetTitle(const QString& title) {
    title_ = title;
    setAccessibleName(title);
    RenderFrame();
    update();
}

void CConsoleWndBase::SetTitleIcon(const QImage& icon) {
    titleIcon_ = icon;
    RenderFrame();
    update();
}

void CConsoleWndBase::DrawContent(QPainter&) {}

int64_t CConsoleWndBase::OnDragDropMessage(const DragDropMessage& message) {
    // Only drag-over messages carrying a record are answered: any payload other than a
    // CDragDropPicture answers 1; a picture, and every other message, answer 0.
    if (message.code != UM_DD_DRAGOVER || message.record == nullptr) {
        return 0;
    }
    return dynamic_cast<const CDragDropPicture*>(message.record->payload.get()) == nullptr ? 1 : 0;
}

QFont CConsoleWndBase::TitleFont() {
    QFont font("Liberation Sans");
    font.setPixelSize(21);
    return font;
}

QRect CConsoleWndBase::TitleRect() const {
    // Without an icon no title is drawn, so the title occupies no area.
    if (titleIcon_.isNull()) {
        return {};
    }
    const QFontMetrics metrics(TitleFont());
    const QRect icon(QPoint(8, 23), titleIcon_.size());
    // The text starts right after the icon at the same top, 23, matching where RenderFrame draws
    // them.
    const QRect title(icon.right() + 1, 23, metrics.horizontalAdvance(title_), metrics.height());
    return icon.united(title);
}

QRect CConsoleWndBase::FrameRect() const {
    // The window's last size, at least 1 by 1, clipped to the frame image, which can be larger
    // than the window because it never shrinks.
    return QRect(QPoint(0, 0), lastSize_.expandedTo(QSize(1, 1))).intersected(frame_.rect());
}

void CConsoleWndBase::RenderFrame() {
    // Null until the first resize creates the image; the frame is rendered then.
    if (frame_.isNull()) {
        return;
    }
    FrameColours colours;
    // Active wins over the dock highlight: green when active, orange while the dock highlight is
    // on, grey otherwise.
    if (active_) {
        colours = {QColor(54, 163, 120), QColor(43, 129, 95), QColor(14, 31, 49)};
    } else if (dockHighlight_) {
        colours = {QColor(255, 105, 15), QColor(233, 87, 0), QColor(128, 128, 128)};
    } else {
        colours = {QColor(138, 143, 159), QColor(126, 132, 149), QColor(128, 128, 128)};
    }
    const QRect r = FrameRect();
    QPainter p(&frame_);
    p.fillRect(r, kFrameColour);
    // Only a child pane lying at its parent's top edge gets the top band, drawn as active when
    // there is no host.
    if (parentWidget() != nullptr && geometry().top() == 0) {
        PaintFrameTopBand(p, r, host_ == nullptr || host_->IsFrameActive());
    }
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // The outline's corner diameter is kCorner, 15; its far arc boxes end at right()+1 and
    // bottom()+1, the rectangle's exclusive edges.
    outline.arcMoveTo(ArcBox(r.left(), r.top(), kCorner), -180);
    AddArc(outline, ArcBox(r.left(), r.top(), kCorner), 180, 90);
    AddArc(outline, ArcBox(r.right() + 1 - kCorner, r.top(), kCorner), 270, 90);
    AddArc(outline, ArcBox(r.right() + 1 - kCorner, r.bottom() + 1 - kCorner, kCorner), 0, 90);
    AddArc(outline, ArcBox(r.left(), r.bottom() + 1 - kCorner, kCorner), 90, 90);
    outline.closeSubpath();
    QLinearGradient gradient(0, 0, 0, r.height());
    gradient.setColorAt(0, colours.top);
    gradient.setColorAt(1, colours.bottom);
    p.fillPath(outline, gradient);

    QPainterPath box;
    // The white box is inset 3 pixels left, right and bottom and 18 at the top, leaving the title
    // band: the height minus 21 is 18 plus 3.
    AddRoundRectPath(box, r.left() + 3, r.top() + 18, r.width() - 6, r.height() - 21);
    p.fillPath(box, Qt::white);
    p.setPen(QPen(colours.line, 2));
    p.drawPath(box);

    if (!titleIcon_.isNull()) {
        p.drawImage(QPoint(r.left() + 8, r.top() + 23), titleIcon_);
        const QFont font = TitleFont();
        p.setFont(font);
        p.setPen(colours.line);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFontMetrics metrics(font);
        // The baseline is the icon's top plus the font ascent, so the top of the text lines up
        // with the top of the icon.
        p.drawText(QPoint(r.left() + 8 + titleIcon_.width(), r.top() + 23 + metrics.ascent()),
                   title_);
    }
}

void CConsoleWndBase::DrawFrame(QPainter& painter) {
    // Only the part for the current size is copied; the image may be larger, left from an earlier
    // and bigger size.
    painter.drawImage(QPoint(0, 0), frame_, QRect(QPoint(0, 0), lastSize_));
    // While hovered the down picture sits at the box's corner; otherwise the stop picture is drawn
    // 2 pixels in.
    if (hover_) {
        const QImage& down = SharedImage(kDownImage, "Can't load down image\n");
        if (!down.isNull()) {
            painter.drawImage(collapseBox_.topLeft(), down);
        }
    } else {
        const QImage& stop = SharedImage(kStopImage, "Can't load stop image\n");
        if (!stop.isNull()) {
            painter.drawImage(collapseBox_.topLeft() + QPoint(2, 2), stop);
        }
    }
}

void CConsoleWndBase::RepaintFrameArea(int contentTopShift) {
    // Everything but the content rectangle is repainted; moving its top down adds those rows too,
    // and SetActive passes the icon's height plus 3 so the title below the top band is redrawn in
    // its new colour.
    QRect content = contentRect_;
    content.setTop(content.top() + contentTopShift);
    update(QRegion(rect()).subtracted(QRegion(content)));
}

void CConsoleWndBase::SetActive(int active, int redraw) {
    // The layout is told even when the flag is unchanged, so it holds the requested state either
    // way.
    if (WinLayout* layout = Layout()) {
        layout->SetPaneActive(kind_, active);
    }
    if (active_ == (active != 0)) {
        return;
    }
    // The host hears of the deactivation while active_ still says active.
    if (active == 0 && host_ != nullptr) {
        host_->OnPaneDeactivated(*this);
    }
    active_ = active != 0;
    // A click that activates the pane has already given the focus to the control under it (a
    // text box the operator is about to type into); the pane keeps it there.
    QWidget* focus = QApplication::focusWidget();
    if (active_ && (focus == nullptr || !isAncestorOf(focus))) {
        setFocus();
    }
    RenderFrame();
    // A hidden pane, or redraw 0, gets only the rendered image; it shows on the next paint.
    if (isVisible() && redraw != 0) {
        RepaintFrameArea((titleIcon_.isNull() ? 0 : titleIcon_.height()) + 3);
    }
}

void CConsoleWndBase::TakeFocus() {
    // The pane's first tab stop takes the focus; a pane without one takes it itself.
    if (const QList<QWidget*> stops = PaneTabStops(); !stops.isEmpty()) {
        stops.first()->setFocus(Qt::TabFocusReason);
    } else {
        setFocus(Qt::TabFocusReason);
    }
}

bool CConsoleWndBase::IsTabStop(const QWidget* control) const {
    return IsTabStopIn(this, control);
}

QList<QWidget*> CConsoleWndBase::PaneTabStops() const {
    return TabStopsIn(this);
}

bool CConsoleWndBase::focusNextPrevChild(bool next) {
    const QList<QWidget*> stops = PaneTabStops();
    if (stops.isEmpty()) {
        return QWidget::focusNextPrevChild(next);
    }
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype count = stops.size();
    // Steps through the pane's tab stops with wrap-around: with 4 stops, next from index 3 goes to
    // (3+1)%4 = 0 and back from 0 to (0+3)%4 = 3; with the focus outside the list, next goes to
    // the first and back to the last.
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Returning true keeps Qt's own focus chain from taking the focus out of the pane.
    return true;
}

void CConsoleWndBase::SetDockHighlight(CConsoleWndBase* dragged, int on) {
    // An unchanged state repaints nothing; a hidden pane stores the flag without rendering, so the
    // colour shows only once something renders the frame again.
    if (dockHighlight_ == (on != 0)) {
        return;
    }
    dockHighlight_ = on != 0;
    if (!isVisible()) {
        return;
    }
    RenderFrame();
    RepaintFrameArea(0);
    if (dragged != nullptr) {
        // The dragged pane lies over this one, so it is repainted on top of the newly drawn frame.
        dragged->update();
    }
}

bool CConsoleWndBase::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only presses and focus changes matter; every event is passed on, since the filter always
    // returns false.
    if (type != QEvent::MouseButtonPress && type != QEvent::FocusIn &&
        type != QEvent::NonClientAreaMouseButtonPress) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events for widgets outside this pane are left alone.
    if (widget == nullptr || (widget != this && !isAncestorOf(widget))) {
        return false;
    }
    // Cleared first so that a widget saved at an earlier click is never given the focus back.
    focusBeforeClick_ = nullptr;
    if (active_) {
        // On a pane that is already active, the focus the click is about to move is kept for
        // RestoreFocus, after the button is released or a slide ends.
        focusBeforeClick_ = QApplication::focusWidget();
        return false;
    }
    if (type == QEvent::MouseButtonPress && widget == this) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A press on an inactive pane's collapse button hides the pane without activating it
        // first.
        if (collapseBox_.contains(mouse->position().toPoint())) {
            return false;
        }
    }
    // The filter sees the event before its widget does, so the pane is active and the host told
    // before the click is handled.
    SetActive(1, 1);
    if (host_ != nullptr) {
        host_->OnPaneActivated(*this);
    }
    return false;
}

void CConsoleWndBase::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The frame is drawn one rectangle of the region at a time. The region leaves out the
    // content's windows, and under a clip of many rectangles Qt copies the picture span by span,
    // handing the spans to its drawing threads and waiting for them: on a busy machine that
    // wait is most of the frame. Under a clip of one rectangle the copy is a plain copy.
    for (const QRect& part : event->region()) {
        painter.setClipRect(part);
        DrawFrame(painter);
    }
    painter.setClipping(false);
    // The content is drawn without a clip, after the frame.
    DrawContent(painter);
}

void CConsoleWndBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect r = rect();
    // The collapse button is an 11-pixel square, 18 pixels from the right edge and 2 from the top.
    collapseBox_ = QRect(r.width() - 18, 2, 11, 11);
    // The content rectangle is inset 7 pixels left, right and bottom, and 22 at the top.
    contentRect_ = QRect(7, 22, r.width() - 14, r.height() - 29);
    const QSize needed = r.size().expandedTo(QSize(1, 1));
    // The image only grows: each side keeps the larger of its current and needed size, so 800 by
    // 600 resized to 900 by 400 becomes 900 by 600, and a shrink reallocates nothing.
    if (frame_.width() < needed.width() || frame_.height() < needed.height()) {
        // Opaque: the frame covers its whole rectangle, so drawing it is a plain copy.
        frame_ = QImage(needed.expandedTo(frame_.size()), QImage::Format_RGB32);
    }
    lastSize_ = r.size();
    RenderFrame();
    // Each resize saves the new geometry to the layout.
    StoreWindowRect();
}

void CConsoleWndBase::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    StoreWindowRect();
}

void CConsoleWndBase::StoreWindowRect() {
    if (WinLayout* layout = Layout()) {
        const QRect g = geometry();
        // The layout's rectangle has exclusive right and bottom edges: left plus width, top plus
        // height.
        layout->SetPaneRect(kind_, g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    }
    lastSize_ = size();
}

void CConsoleWndBase::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A pane hidden by its collapse button stops tracking hover until it is shown again; showing
    // it clears that.
    collapseClicked_ = false;
    // An active pane that is shown again takes the focus unless it already has it.
    if (active_ && QApplication::focusWidget() != this) {
        setFocus();
    }
}

void CConsoleWndBase::mousePressEvent(QMouseEvent* event) {
    // Presses during a slide, and presses of other buttons, go to the base class and start no
    // drag.
    if (event->button() != Qt::LeftButton || IsSliding()) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (collapseBox_.contains(event->position().toPoint())) {
        // Hover stays off after this click until showEvent clears collapseClicked_, so the picture
        // does not flip while the pane is hidden.
        collapseClicked_ = true;
        SetHover(false);
        if (host_ != nullptr) {
            host_->ShowPane(kind_, false);
        }
        return;
    }
    // The geometry at the press is where the pane slides back to when the drag finds no dock
    // target.
    dragStart_ = geometry();
    setFocus();
    // Cursor positions are kept in parent coordinates, the space move() works in, so the deltas
    // stay right while the pane itself moves.
    StartDrag(mapToParent(event->position().toPoint()));
}

void CConsoleWndBase::StartDrag(QPoint cursorInParent) {
    dragging_ = true;
    lastCursor_ = cursorInParent;
    dropTargetFound_ = false;
    dropTarget_ = nullptr;
    if (host_ != nullptr) {
        DockDragState& state = host_->DockDrag();
        // The shared dock state starts afresh for each drag with this pane's rectangle and site;
        // the site is -1 without a layout.
        state.Reset();
        state.draggedRect = geometry();
        state.dragged = this;
        WinLayout* layout = Layout();
        state.draggedSite = layout != nullptr ? layout->GetPaneSite(kind_) : -1;
    }
    // A new drag lets a later slide move the pane again after a cancel.
    slideCancelled_ = false;
}

void CConsoleWndBase::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        if (!collapseClicked_) {
            SetHover(collapseBox_.contains(event->position().toPoint()));
        }
        QWidget::mouseMoveEvent(event);
        return;
    }
    DragTo(mapToParent(event->position().toPoint()));
}

void CConsoleWndBase::DragTo(QPoint cursor) {
    // The pane moves by the cursor's change since the last event; no change moves nothing and asks
    // the host nothing.
    const QPoint delta = cursor - lastCursor_;
    lastCursor_ = cursor;
    if (delta.isNull()) {
        return;
    }
    BeginMoveShape();
    QRect r = geometry().translated(delta);
    const QRect bounds = parentWidget() != nullptr ? parentWidget()->rect() : r;
    // Each axis is clamped to the parent's rectangle; for a pane wider or taller than its parent
    // the first test wins, leaving its left or top edge on the parent's.
    if (r.left() < bounds.left()) {
        r.moveLeft(bounds.left());
    } else if (r.right() > bounds.right()) {
        r.moveRight(bounds.right());
    }
    if (r.top() < bounds.top()) {
        r.moveTop(bounds.top());
    } else if (r.bottom() > bounds.bottom()) {
        r.moveBottom(bounds.bottom());
    }
    // Raised so the moving pane is drawn above the panes it passes.
    raise();
    move(r.topLeft());
    if (host_ != nullptr) {
        CConsoleWndBase* target = nullptr;
        // The host answers whether the pane now lies over a dock target; the answer and the target
        // are kept for the release.
        dropTargetFound_ = host_->FindDockTarget(*this, target);
        dropTarget_ = target;
    }
}

void CConsoleWndBase::BeginMoveShape() {
    // The mask is set once per move and removed when the move or the slide ends.
    if (regionSet_) {
        return;
    }
    SetRoundRegion(rect());
    if (parentWidget() != nullptr) {
        // The parent repaints the pane's area so the corners cut away by the mask show what lies
        // beneath.
        parentWidget()->update(geometry());
    }
    regionSet_ = true;
}

void CConsoleWndBase::SetRoundRegion(const QRect& rect) {
    QPainterPath path;
    // The path is one pixel larger than the window so its rounded corners reach the last row and
    // column before the intersection trims them; the corner radius is half of kCorner, 7.5.
    path.addRoundedRect(QRectF(0, 0, rect.width() + 1, rect.height() + 1), kCorner / 2.0,
                        kCorner / 2.0);
    // The shape ends at the window's own edges: a mask reaching past them would carry a line of
    // whatever lies beside the window along with each move, and leave it there.
    const QRegion region = QRegion(path.toFillPolygon().toPolygon())
                               .intersected(QRect(0, 0, rect.width(), rect.height()));
    // An empty region would hide the whole window, so the pane keeps its rectangular shape and the
    // failure is logged.
    if (region.isEmpty()) {
        WriteLog("Failed to set region: %s\n", PaneTitle(kind_).c_str());
        return;
    }
    setMask(region);
}

void CConsoleWndBase::RemoveRegion() {
    clearMask();
    regionSet_ = false;
}

void CConsoleWndBase::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (dragging_) {
        dragging_ = false;
        // A found target hands the drop to the host with the target's site; with no target the
        // pane slides back to where the press found it.
        if (dropTargetFound_ && dropTarget_ != nullptr && host_ != nullptr) {
            DockDragState& state = host_->DockDrag();
            WinLayout* layout = Layout();
            state.targetSite = layout != nullptr ? layout->GetPaneSite(dropTarget_->Kind()) : -1;
            state.SetDropTarget(dropTarget_);
            host_->OnDockDragEnd();
        } else if (!dropTargetFound_) {
            StartSlide(dragStart_.topLeft());
        }
    } else {
        // A release without a drag still resets the dock state and drops any mask left from a
        // move.
        if (host_ != nullptr) {
            host_->DockDrag().Reset();
        }
        if (regionSet_) {
            RemoveRegion();
            RenderFrame();
        }
    }
    // The focus that the filter saved before the click goes back once the button is up.
    RestoreFocus();
}

void CConsoleWndBase::StartSlide(QPoint to) {
    // Fills slideQueue_ with positions eased in and out from here to the destination.
    BuildSlidePath(slide_, SlideAnimation::kQuadInOut, pos(), to, SlideAnimation::kSteps,
                   slideQueue_);
    if (slideQueue_.empty()) {
        // Already there: the move ends now as a slide's last step ends it, or the pane would keep
        // the rounded shape of the move and paint only inside it.
        OnTimer(kTimerSlide);
    } else if (slideQueue_.size() > 1) {
        // Each timer tick moves the pane to the next queued position.
        timers_.Set(kTimerSlide, kSlideIntervalMs);
    }
}

void CConsoleWndBase::SlideTo(const QRect& rect, int useTargetSite) {
    // When the pane really moves, the layout records either the target's site or, to undo the
    // drag, the site and rectangle saved when it began.
    if (geometry() != rect && host_ != nullptr) {
        const DockDragState& state = host_->DockDrag();
        if (WinLayout* layout = Layout()) {
            if (useTargetSite != 0) {
                layout->SetPaneSite(kind_, state.targetSite);
            } else {
                const QRect& d = state.draggedRect;
                layout->SetPaneSite(kind_, state.draggedSite);
                layout->SetPaneRect(kind_, d.left(), d.top(), d.left() + d.width(),
                                    d.top() + d.height());
            }
        }
    }
    StartSlide(rect.topLeft());
}

void CConsoleWndBase::OnTimer(uint32_t id) {
    // Only the slide timer is handled.
    if (id != kTimerSlide) {
        return;
    }
    if (!slideQueue_.empty()) {
        // A cancelled slide still drains its queue but no longer moves or shows the pane.
        if (!slideCancelled_) {
            move(slideQueue_.front());
            show();
        }
        slideQueue_.pop_front();
    }
    // While steps remain, the timer runs on.
    if (!slideQueue_.empty()) {
        return;
    }
    // The last step ends the slide: the cancel is cleared, the timer stops and the mask is
    // removed.
    slideCancelled_ = false;
    timers_.Kill(kTimerSlide);
    WinLayout* layout = Layout();
    // A docked pane whose size follows its site takes the layout's rectangle for it, width and
    // height from its exclusive edges.
    if (dropTargetFound_ && sizeFollowsSite_ && layout != nullptr) {
        Rect r;
        layout->GetPaneRect(kind_, r);
        resize(r.right - r.left, r.bottom - r.top);
    }
    if (regionSet_) {
        RemoveRegion();
        RenderFrame();
        update();
    }
    RestoreFocus();
}

void CConsoleWndBase::CancelMode() {
    // Set even outside a drag, so a running slide stops moving the pane.
    slideCancelled_ = true;
    if (!dragging_) {
        return;
    }
    dragging_ = false;
    // The pane goes back to where the drag started at once, without a slide, and the target's
    // highlight is turned off.
    move(dragStart_.topLeft());
    if (dropTargetFound_) {
        dropTargetFound_ = false;
        if (dropTarget_ != nullptr) {
            dropTarget_->SetDockHighlight(this, 0);
        }
    }
    if (host_ != nullptr) {
        host_->DockDrag().Reset();
    }
}

void CConsoleWndBase::RestoreFocus() {
    // A widget hidden since the click is not given the focus; the saved widget is cleared either
    // way, so it is used once.
    if (focusBeforeClick_ != nullptr && focusBeforeClick_->isVisible()) {
        focusBeforeClick_->setFocus();
    }
    focusBeforeClick_ = nullptr;
}

void CConsoleWndBase::SetHover(bool hover) {
    if (hover_ == hover) {
        return;
    }
    hover_ = hover;
    // Only the collapse button's square is repainted.
    update(collapseBox_);
}

void CConsoleWndBase::leaveEvent(QEvent* event) {
    if (!collapseClicked_) {
        // Hover is recomputed from the cursor's current position rather than simply cleared.
        SetHover(underMouse() && collapseBox_.contains(mapFromGlobal(QCursor::pos())));
    }
    QWidget::leaveEvent(event);
}

void CConsoleWndBase::focusOutEvent(QFocusEvent* event) {
    // Losing the focus turns the hover picture off.
    SetHover(false);
    QWidget::focusOutEvent(event);
}

void CConsoleWndBase::keyPressEvent(QKeyEvent* event) {
    // Escape cancels only a drag under way; other keys, and Escape outside a drag, go to the base
    // class.
    if (event->key() == Qt::Key_Escape && dragging_) {
        CancelMode();
        return;
    }
    QWidget::keyPressEvent(event);
}
