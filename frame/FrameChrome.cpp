/*
 * Draws the frame's caption, borders, logo, title, grip and caption buttons itself, and turns the
 * mouse events on the frame into button, sizing, moving and hover-menu behaviour. The constructor
 * installs an event filter on the frame, and eventFilter routes paint, resize, mouse, leave,
 * tool-tip and activation events to the handlers below. A left press picks one mode: a caption
 * button press, sizing from a border zone, or moving by the caption. The press sets sizing_ or
 * moving_, later moves read them, and the release or a cancel clears them. The hover menu is
 * opened through the frame's timer kTimerHoverMenu and closed again by pointer checks that keep
 * mouseInside_ and openedByHover_ up to date.
 */
#include "frame/FrameChrome.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWindow>
#include <algorithm>

#include "controls/CPopupInfoWnd.h"
#include "controls/WindowUtilities.h"
#include "frame/CHalyxMenu.h"
#include "frame/CMainFrame.h"
#include "frame/FrameAccessible.h"
#include "frame/FrameClientArea.h"
#include "frame/FrameDragOutline.h"
#include "frame/FrameGeometry.h"
#include "frame/FrameMenus.h"
#include "resources/Resources.h"

namespace {

constexpr int kLogoId = 613;
constexpr int kGripId = 689;

}  // namespace

// Each button loads its pictures by its slot number. Mouse tracking makes the frame send moves
// with no button held, which hot tracking and zone cursors need. The first layout runs here
// because no resize event may come before the first paint.
FrameChrome::FrameChrome(CMainFrame& frame) : frame_(frame) {
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
        buttons_[i].Load(i);
    }
    logo_ = Resources::Image(kLogoId);
    grip_ = Resources::Image(kGripId);
    frame_.setMouseTracking(true);
    frame_.installEventFilter(this);
    LayoutCaptionButtons();
}

FrameChrome::~FrameChrome() {
    frame_.removeEventFilter(this);
}

QRect FrameChrome::WindowRect() const {
    return QRect(QPoint(0, 0), frame_.size());
}

// The watch view's geometry is relative to the client area, so it is shifted by the client area's
// position to give frame coordinates. With no watch view, the empty rectangle also makes the grip
// and hover-menu rectangles empty.
QRect FrameChrome::WatchRectInWindow() const {
    const QWidget* watch = frame_.Client().WatchView();
    if (watch == nullptr) {
        return {};
    }
    return watch->geometry().translated(frame_.Client().pos());
}

// Button sizes come from each button's picture, and the geometry helper places them against the
// current window width. This runs at construction and on every frame resize.
void FrameChrome::LayoutCaptionButtons() {
    std::array<QSize, 4> sizes;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        sizes[i] = buttons_[i].PictureSize();
    }
    const std::array<QRect, 4> rects = FrameGeometry::CaptionButtonRects(WindowRect(), sizes);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i].rect = rects[i];
    }
    // The maximize button becomes the restore button, and back.
    NotifyCaptionChanged(frame_);
}

QRect FrameChrome::CaptionRect() const {
    return FrameGeometry::CaptionRect(WindowRect());
}

// The band starts past the border plus the watch view's left offset inside the client area, so it
// begins over the watch view. With no watch view, only the border is added.
QRect FrameChrome::HoverBand() const {
    const QWidget* watch = frame_.Client().WatchView();
    return FrameGeometry::HoverBand(WindowRect(),
                                    FrameGeometry::kBorder + (watch != nullptr ? watch->x() : 0));
}

// When the grip image is missing, an area 7 pixels wide and of the standard grip height is used,
// so the grip still reacts to the mouse.
QRect FrameChrome::GripArea() const {
    const QRect watch = WatchRectInWindow();
    if (watch.isNull()) {
        return {};
    }
    return FrameGeometry::GripArea(
        watch, grip_.isNull() ? QSize(7, FrameGeometry::kGripHeight) : grip_.size());
}

QRect FrameChrome::HoverMenuRect() const {
    const QRect watch = WatchRectInWindow();
    return watch.isNull() ? QRect() : FrameGeometry::HoverMenuRect(watch);
}

// Matches by prefix, so every platform name that starts with wayland, such as wayland-egl, counts.
bool FrameChrome::UsesSystemMoveResize() const {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Events of any other object pass through untouched.
bool FrameChrome::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &frame_) {
        return false;
    }
    switch (event->type()) {
        // Returning true keeps the frame's own paint handler from running; the chrome paints the
        // whole frame.
        case QEvent::Paint: {
            QPainter painter(&frame_);
            Paint(painter);
            return true;
        }
        // Returns false so the frame still handles the resize after the buttons are placed again.
        case QEvent::Resize:
            LayoutCaptionButtons();
            return false;
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            OnNcMouseMove(mouse->position().toPoint(), mouse->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) {
                return false;
            }
            return OnNcLButtonDown(mouse->position().toPoint(), mouse->globalPosition().toPoint());
        }
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) {
                return false;
            }
            // A double click away from the bare caption, or on a button, acts as a plain press.
            // Since OnNcLButtonDown always returns true, every left double click is consumed.
            return OnNcLButtonDblClk(mouse->position().toPoint()) ||
                   OnNcLButtonDown(mouse->position().toPoint(), mouse->globalPosition().toPoint());
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton) {
                OnNcRButtonUp(mouse->position().toPoint(), mouse->globalPosition().toPoint());
                return true;
            }
            if (mouse->button() == Qt::LeftButton) {
                OnNcLButtonUp(mouse->position().toPoint(), mouse->globalPosition().toPoint());
                return true;
            }
            return false;
        }
        case QEvent::Leave:
            OnLeave();
            return false;
        // ShowToolTip always returns true, so the default tool-tip handling never runs for the
        // frame.
        case QEvent::ToolTip: {
            auto* help = static_cast<QHelpEvent*>(event);
            return ShowToolTip(help->pos(), help->globalPos());
        }
        case QEvent::ActivationChange:
            OnActivateApp(frame_.isActiveWindow());
            return false;
        default:
            return false;
    }
}

// Later drawing lands on top: first the band and borders, then the two lines, the logo, the grip
// and the title, and last the buttons.
void FrameChrome::Paint(QPainter& painter) {
    const int width = frame_.width();
    const int height = frame_.height();
    // Borders below the caption band, and the band's gradient towards the caption's colour.
    PaintFrameTopBand(painter,
                      QRect(0, FrameGeometry::kCaption, width, height - FrameGeometry::kCaption),
                      frame_.isActiveWindow());
    painter.fillRect(QRect(0, 28, width, 1), kFrameColour);
    painter.fillRect(QRect(0, 29, width, 1), kFrameActiveTop);
    if (!logo_.isNull()) {
        painter.drawImage(QPoint(15, 3), logo_);
    }
    const QRect grip = GripArea();
    if (!grip_.isNull() && !grip.isNull()) {
        // The grip image is drawn three times, 10 pixels apart, from the grip area's left edge at
        // 10 pixels above the bottom. For a grip x of 200, the copies land at 200, 210 and 220.
        for (int step = 0; step < 3; ++step) {
            painter.drawImage(QPoint(grip.x() + step * 10, height - 10), grip_);
        }
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QString title = frame_.windowTitle();
    // The title box takes the measured text size widened by 2 pixels and is drawn as a single
    // line, so a long title is never wrapped.
    const QRect titleRect = QFontMetrics(font).boundingRect(title);
    painter.drawText(QRect(QPoint(40, 5), titleRect.size() + QSize(2, 0)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
    // A button with no picture for the current state is skipped.
    const bool maximized = frame_.IsMaximized();
    for (const CaptionButton& button : buttons_) {
        const QImage& picture = button.Picture(maximized);
        if (!picture.isNull()) {
            painter.drawImage(button.rect.topLeft(), picture);
        }
    }
}

// Gives the first button whose rectangle holds the point, as its own index, or -1 when none does.
int FrameChrome::ButtonAt(const QPoint& point) const {
    for (const CaptionButton& button : buttons_) {
        if (button.rect.contains(point)) {
            return button.index;
        }
    }
    return -1;
}

// Repaints only the buttons whose hot state changes, so it can run on every move. A button that
// loses hot also loses pressed, so dragging off a pressed button draws it released. A point
// outside every button, such as (-1, -1), puts all of them out.
bool FrameChrome::TrackButtons(const QPoint& point) {
    const int under = ButtonAt(point);
    for (CaptionButton& button : buttons_) {
        const bool hot = button.index == under;
        if (button.hot != hot) {
            button.hot = hot;
            if (!hot) {
                button.pressed = false;
            }
            frame_.update(button.rect);
        }
    }
    return under >= 0;
}

// Caches the last shape to skip repeated calls. The arrow unsets the cursor instead of setting it,
// so the frame falls back to its inherited cursor.
void FrameChrome::SetCursorShape(Qt::CursorShape shape) {
    if (shape == cursor_) {
        return;
    }
    cursor_ = shape;
    if (shape == Qt::ArrowCursor) {
        frame_.unsetCursor();
    } else {
        frame_.setCursor(shape);
    }
}

// While sizing, the tracking rectangle is computed from the start geometry and the total pointer
// travel since the press. Only the outline follows it; the window keeps its size until release.
void FrameChrome::OnNcMouseMove(const QPoint& point, const QPoint& global) {
    if (sizing_) {
        tracking_ = FrameGeometry::TrackRect(start_, edges_, global - startPoint_);
        if (!outline_) {
            outline_ = std::make_unique<FrameDragOutline>();
        }
        outline_->ShowAt(tracking_);
        HidePopups();
        return;
    }
    // Moving shifts the window by the travel since the previous move event. For example, a pointer
    // going from (500, 300) to (510, 295) moves the window by (10, -5).
    if (moving_) {
        HidePopups();
        frame_.move(frame_.pos() + (global - lastMove_));
        lastMove_ = global;
        return;
    }
    TrackButtons(point);
    const bool active = frame_.isActiveWindow();
    // A maximized frame has no sizing zones, so its borders show the arrow. Zone cursors win over
    // the grip's hand cursor, and the hand shows only on an active frame.
    const int zone = frame_.IsMaximized() ? -1 : FrameGeometry::ZoneAt(WindowRect(), point);
    if (zone >= 0) {
        SetCursorShape(FrameGeometry::ZoneCursor(zone));
    } else if (active && GripArea().contains(point)) {
        SetCursorShape(Qt::PointingHandCursor);
    } else {
        SetCursorShape(Qt::ArrowCursor);
    }
    // On an active frame, the pointer in the band starts the open timer unless the menu is already
    // up. Anywhere else, the timer stops and the menu closes.
    if (active) {
        if (HoverBand().contains(point)) {
            if (!frame_.HoverMenu().IsShown()) {
                frame_.StartFrameTimer(kTimerHoverMenu, kHoverDelayMs, true);
            }
        } else {
            CloseHoverMenu();
        }
    }
    frame_.CancelCardHover();
}

// A click on an inactive frame first raises and activates it, then is handled as usual. A hot
// button takes the press and stops there; its action runs on release.
bool FrameChrome::OnNcLButtonDown(const QPoint& point, const QPoint& global) {
    if (!frame_.isActiveWindow()) {
        frame_.raise();
        frame_.activateWindow();
        frame_.update();
    }
    TrackButtons(point);
    for (CaptionButton& button : buttons_) {
        if (button.hot) {
            button.pressed = true;
            frame_.update(button.rect);
            return true;
        }
    }
    // A press on the grip opens the hover menu after the short click delay. A press anywhere else
    // closes an open menu.
    if (GripArea().contains(point)) {
        if (!frame_.HoverMenu().IsShown()) {
            frame_.StartFrameTimer(kTimerHoverMenu, kHoverClickDelayMs, true);
        }
    } else if (frame_.HoverMenu().IsShown()) {
        frame_.HoverMenu().DestroyWindow();
    }
    // A maximized frame neither sizes nor moves, but the press is still consumed.
    if (frame_.IsMaximized()) {
        return true;
    }
    const int zone = FrameGeometry::ZoneAt(WindowRect(), point);
    if (zone >= 0) {
        // On Wayland the compositor runs the drag, so no sizing state is set and no outline is
        // shown. Elsewhere, the press records the dragged edges, the start geometry and the screen
        // point for OnNcMouseMove.
        if (UsesSystemMoveResize() && frame_.windowHandle() != nullptr) {
            frame_.windowHandle()->startSystemResize(FrameGeometry::ZoneSystemEdges(zone));
            return true;
        }
        sizing_ = true;
        edges_ = FrameGeometry::ZoneEdges(zone);
        start_ = frame_.geometry();
        tracking_ = start_;
        startPoint_ = global;
        if (!outline_) {
            outline_ = std::make_unique<FrameDragOutline>();
        }
        outline_->ShowAt(tracking_);
        return true;
    }
    // A caption press that is not on a button starts moving. A press elsewhere in the window is
    // consumed with no further effect.
    if (CaptionRect().contains(point)) {
        if (UsesSystemMoveResize() && frame_.windowHandle() != nullptr) {
            frame_.windowHandle()->startSystemMove();
            return true;
        }
        moving_ = true;
        lastMove_ = global;
    }
    return true;
}

// Ending a size drag passes the tracked rectangle, the start geometry and the dragged edges
// through EnforceMinimum against the frame's minimum size, then applies the result.
void FrameChrome::OnNcLButtonUp(const QPoint& point, const QPoint&) {
    if (sizing_) {
        sizing_ = false;
        if (outline_) {
            outline_->hide();
        }
        const QRect sized =
            FrameGeometry::EnforceMinimum(tracking_, start_, edges_, frame_.minimumSize());
        tracking_ = sized;
        frame_.setGeometry(sized);
        frame_.update();
        return;
    }
    if (moving_) {
        moving_ = false;
        return;
    }
    // With no drag running, the hot button under the release point, if any, is put out and runs
    // its action.
    TrackButtons(point);
    for (CaptionButton& button : buttons_) {
        button.pressed = false;
        if (button.hot) {
            button.hot = false;
            frame_.update(button.rect);
            RunButton(button.index);
            return;
        }
    }
}

void FrameChrome::RunButton(int index) {
    switch (index) {
        case CaptionButton::kClose:
            frame_.OnCommand(kCmdExit);
            break;
        case CaptionButton::kMaximize:
            frame_.ToggleMaximize();
            break;
        case CaptionButton::kMinimize:
            frame_.OnSysCommand(CMainFrame::kScMinimize);
            break;
        case CaptionButton::kHideInTray:
            HidePopups();
            frame_.HideInTray();
            break;
        default:
            break;
    }
}

bool FrameChrome::OnNcLButtonDblClk(const QPoint& point) {
    if (!CaptionRect().contains(point) || ButtonAt(point) >= 0) {
        return false;
    }
    frame_.ToggleMaximize();
    return true;
}

// Opens the frame's menu only for a right click on the caption that lies left of the leftmost
// button by more than kCaptionMenuGap. For example, with the buttons starting at x 900 and a gap
// of 8, a click at x 891 opens it and one at 892 does not.
void FrameChrome::OnNcRButtonUp(const QPoint& point, const QPoint& global) {
    int leftmost = frame_.width();
    for (const CaptionButton& button : buttons_) {
        leftmost = std::min(leftmost, button.rect.x());
    }
    if (CaptionRect().contains(point) && point.x() < leftmost - FrameGeometry::kCaptionMenuGap) {
        frame_.OnNcRButtonUp(global);
    }
}

// During a drag the pointer may leave the frame while the drag goes on, so nothing is reset.
// Otherwise all buttons go out and the arrow cursor returns.
void FrameChrome::OnLeave() {
    if (sizing_ || moving_) {
        return;
    }
    TrackButtons(QPoint(-1, -1));
    SetCursorShape(Qt::ArrowCursor);
}

// Sizing ends by applying tracking_ as it stands, without the EnforceMinimum step that a normal
// release takes. Moving just stops, because the window has already moved step by step.
void FrameChrome::OnCancelMode() {
    if (sizing_) {
        sizing_ = false;
        if (outline_) {
            outline_->hide();
        }
        frame_.setGeometry(tracking_);
    }
    moving_ = false;
}

// Nothing runs while the frame is closing. Losing activation cancels any drag and hides the
// pop-ups. In both cases, the top 10 rows of the watch view are repainted, and so is the whole
// frame, whose band is painted from the active state.
void FrameChrome::OnActivateApp(bool active) {
    if (frame_.IsClosing()) {
        return;
    }
    if (!active) {
        OnCancelMode();
        HidePopups();
    }
    if (QWidget* watch = frame_.Client().WatchView(); watch != nullptr) {
        watch->update(QRect(0, 0, watch->width(), 10));
    }
    frame_.update();
}

// Over no button, any shown tip is hidden. Over a button, the returned index is used as the slot
// in buttons_. The tip's text follows the maximized state, and the tip lasts only while the
// pointer stays in that button's rectangle.
bool FrameChrome::ShowToolTip(const QPoint& point, const QPoint& global) {
    const int index = ButtonAt(point);
    if (index < 0) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(global, buttons_[index].ToolTip(frame_.IsMaximized()), &frame_,
                       buttons_[index].rect);
    return true;
}

void FrameChrome::HidePopups() {
    CPopupInfoWnd::HideOwnedBy(frame_);
    CloseHoverMenu();
}

// A pending open is stopped first, so a timer already running cannot reopen the menu just closed.
void FrameChrome::CloseHoverMenu() {
    frame_.StopFrameTimer(kTimerHoverMenu);
    if (frame_.HoverMenu().IsShown()) {
        frame_.HoverMenu().DestroyWindow();
    }
}

// The timer is stopped so it fires once. The pointer and activation are checked again when it
// fires, so a pointer that has left the band, or a frame deactivated in the meantime, opens
// nothing. openedByHover_ takes ShowAt's result.
void FrameChrome::OnHoverTimer() {
    frame_.StopFrameTimer(kTimerHoverMenu);
    const QPoint cursor = frame_.mapFromGlobal(QCursor::pos());
    if (HoverBand().contains(cursor) && frame_.isActiveWindow() && !frame_.HoverMenu().IsShown()) {
        openedByHover_ = frame_.HoverMenu().ShowAt(HoverMenuRect());
    }
}

// Acts only while the pointer counts as inside the frame. The menu stays while the pointer is over
// the band or over the menu itself.
void FrameChrome::OnHoverMenuLeave() {
    const QPoint cursor = frame_.mapFromGlobal(QCursor::pos());
    if (mouseInside_ && frame_.HoverMenu().IsShown() && !HoverBand().contains(cursor) &&
        !frame_.HoverMenu().geometry().contains(cursor)) {
        frame_.HoverMenu().DestroyWindow();
    }
}

// The pointer counts as inside when the widget under it is the frame or any of its descendants.
// Buttons are tracked only when the frame itself is under the pointer; over a child pane they all
// go out.
void FrameChrome::CheckMouseOutside(const QPoint& cursor) {
    const QWidget* under = QApplication::widgetAt(cursor);
    bool inside = false;
    for (const QWidget* window = under; window != nullptr; window = window->parentWidget()) {
        if (window == &frame_) {
            inside = true;
            break;
        }
    }
    // A pointer that jumps from a caption button onto a pane or off the window sends the frame
    // neither a move nor a leave: the button would stay lit until the pointer came back.
    if (!sizing_ && !moving_) {
        TrackButtons(under == &frame_ ? frame_.mapFromGlobal(cursor) : QPoint(-1, -1));
    }
    // Only a menu the pointer opened closes when the pointer goes; one opened otherwise stays.
    CHalyxMenu& menu = frame_.HoverMenu();
    openedByHover_ = openedByHover_ && menu.IsShown();
    // A hover-opened menu closes only on the step from inside to outside, so later polls made
    // outside do nothing.
    if (!inside) {
        if (mouseInside_) {
            mouseInside_ = false;
            if (openedByHover_) {
                CloseHoverMenu();
            }
        }
        return;
    }
    mouseInside_ = true;
    const QPoint point = frame_.mapFromGlobal(cursor);
    // Inside the frame, a hover-opened menu closes once the pointer is neither over it nor in the
    // band.
    if (openedByHover_ && !menu.geometry().contains(point) && !HoverBand().contains(point)) {
        menu.DestroyWindow();
    }
}
