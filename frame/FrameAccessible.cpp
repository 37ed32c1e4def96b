/*
 * Exposes the main frame's self-drawn caption to accessibility clients as five extra children,
 * placed before the frame's widget children. FrameAccessible creates each CaptionPartAccessible
 * lazily on first request, registers it with QAccessible and keeps only its id. A part is looked
 * up again by that id and recreated if it is gone. Each part reads its name, rectangle and state
 * live from the frame's FrameChrome, and runs its action through a queued call.
 * NotifyCaptionChanged compares each part's name with the last one announced and sends NameChanged
 * only when it differs.
 */
#include "frame/FrameAccessible.h"

#include <QAccessibleEvent>
#include <QKeySequence>
#include <QPointer>

#include "controls/AccessibleEvents.h"
#include "frame/CMainFrame.h"
#include "frame/FrameChrome.h"
#include "frame/FrameGeometry.h"
#include "resources/Resources.h"

namespace {

// The caption menu's name, in the operator's language.
constexpr int kCaptionMenuPart = 0;
// The buttons in reading order: they stand from the right edge leftwards by index.
constexpr std::array<int, 4> kCaptionButtonsLeftToRight = {
    CaptionButton::kHideInTray, CaptionButton::kMinimize, CaptionButton::kMaximize,
    CaptionButton::kClose};

// One part of the caption: the menu (part 0) or a button.
class CaptionPartAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CaptionPartAccessible(FrameAccessible& frame, int part) : frame_(frame), part_(part) {}

    // A part is valid only while the frame's interface is valid and the caption exists; every
    // reading below returns an empty answer otherwise.
    bool isValid() const override { return frame_.isValid() && frame_.Frame().HasChrome(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return frame_.window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return &frame_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text type) const override {
        if (type != QAccessible::Name || !isValid()) {
            return {};
        }
        if (part_ == kCaptionMenuPart) {
            return Resources::String(StringId::kCaptionMenu);
        }
        // A button's name is its tool tip, so the maximize button reads as restore down while the
        // frame is maximized.
        return Button().ToolTip(frame_.Frame().IsMaximized());
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        CMainFrame& frame = frame_.Frame();
        QRect local;
        if (part_ == kCaptionMenuPart) {
            // The caption left of the buttons, where a right click opens the menu.
            local = frame.Chrome().CaptionRect();
            // The menu's area is the caption cut back to just left of the leftmost button, minus
            // the gap; if that button's left edge is 400 and the gap 4, the right edge becomes
            // 395.
            int leftmost = local.right();
            for (int index : kCaptionButtonsLeftToRight) {
                leftmost = std::min(leftmost, frame.Chrome().Button(index).rect.left());
            }
            local.setRight(leftmost - FrameGeometry::kCaptionMenuGap - 1);
        } else {
            local = Button().rect;
        }
        // The rectangles are in frame coordinates but the accessible rect is in screen
        // coordinates, so the top left corner is mapped and the size is kept.
        return QRect(frame.mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override {
        return part_ == kCaptionMenuPart ? QAccessible::ButtonMenu : QAccessible::PushButton;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        // A hidden frame marks every part invisible and sets no other flags.
        if (!isValid() || !frame_.Frame().isVisible()) {
            state.invisible = true;
            return state;
        }
        if (part_ == kCaptionMenuPart) {
            state.hasPopup = true;
        } else {
            state.hotTracked = Button().hot;
            state.pressed = Button().pressed;
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    // ---- QAccessibleActionInterface ----
    QStringList actionNames() const override {
        if (part_ == kCaptionMenuPart) {
            return {pressAction(), showMenuAction()};
        }
        return {pressAction()};
    }
    void doAction(const QString& name) override {
        if (!isValid() || !actionNames().contains(name)) {
            return;
        }
        // The frame is held by a QPointer and the part index is copied, so the queued call needs
        // nothing from this interface. It does nothing if the frame is gone or has lost its
        // caption by the time the loop runs it.
        QPointer<CMainFrame> frame(&frame_.Frame());
        const int part = part_;
        QMetaObject::invokeMethod(
            frame,
            [frame, part] {
                if (!frame || !frame->HasChrome()) {
                    return;
                }
                if (part == kCaptionMenuPart) {
                    frame->OnCaptionMenuKey();
                } else {
                    // Parts 1 to 4 map to kCaptionButtonsLeftToRight[part - 1]; for example, part
                    // 4 runs the close button.
                    frame->Chrome().RunButton(kCaptionButtonsLeftToRight[part - 1]);
                }
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (part_ == kCaptionMenuPart && name == showMenuAction()) {
            // Only the menu's show-menu action has a key binding: F10, written in the platform's
            // own notation.
            return {QKeySequence(Qt::Key_F10).toString(QKeySequence::NativeText)};
        }
        return {};
    }

private:
    const CaptionButton& Button() const {
        return frame_.Frame().Chrome().Button(kCaptionButtonsLeftToRight[part_ - 1]);
    }

    FrameAccessible& frame_;
    int part_;
};

}  // namespace

FrameAccessible::FrameAccessible(CMainFrame* frame)
    : QAccessibleWidget(frame, QAccessible::Window) {}

// Only parts that were ever registered are deleted; a zero id marks a part that was never created.
FrameAccessible::~FrameAccessible() {
    for (QAccessible::Id id : parts_) {
        if (id != 0) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
}

CMainFrame& FrameAccessible::Frame() const {
    return *static_cast<CMainFrame*>(widget());
}

int FrameAccessible::childCount() const {
    // The caption is made with the frame: until then there are only the frame's widgets.
    return (Frame().HasChrome() ? kCaptionParts : 0) + QAccessibleWidget::childCount();
}

QAccessibleInterface* FrameAccessible::child(int index) const {
    const int parts = Frame().HasChrome() ? kCaptionParts : 0;
    if (index < 0) {
        return nullptr;
    }
    // Indices past the caption's parts are shifted down to the widget children: with a caption,
    // index 5 is the first widget child; without one, index 0 is.
    if (index >= parts) {
        return QAccessibleWidget::child(index - parts);
    }
    // The id slot is written from a const method, which is why parts_ is mutable.
    QAccessible::Id& id = parts_[static_cast<size_t>(index)];
    QAccessibleInterface* part = id != 0 ? QAccessible::accessibleInterface(id) : nullptr;
    // The stored id may name an interface that has since been deleted; the lookup then yields
    // null, and a new part is created and registered in the same slot.
    if (part == nullptr) {
        part = new CaptionPartAccessible(const_cast<FrameAccessible&>(*this), index);
        id = QAccessible::registerAccessibleInterface(part);
    }
    return part;
}

int FrameAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr) {
        return -1;
    }
    // Caption parts are matched by their registered id; any other child is looked up among the
    // widget children, and its index is shifted past the caption's parts when a caption exists.
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    for (int i = 0; i < kCaptionParts; ++i) {
        if (parts_[static_cast<size_t>(i)] == id) {
            return i;
        }
    }
    const int widgetIndex = QAccessibleWidget::indexOfChild(child);
    if (widgetIndex < 0) {
        return -1;
    }
    return (Frame().HasChrome() ? kCaptionParts : 0) + widgetIndex;
}

void FrameAccessible::CaptionChanged() {
    for (int i = 0; i < kCaptionParts; ++i) {
        QAccessibleInterface* part = child(i);
        if (part == nullptr) {
            continue;
        }
        const QString name = part->text(QAccessible::Name);
        QString& told = told_[static_cast<size_t>(i)];
        // The first reading only records the name, so no event is sent. After a maximize, the
        // maximize button's name changes from maximize to restore down and one NameChanged is
        // sent.
        const bool changed = !told.isEmpty() && told != name;
        told = name;
        if (changed) {
            QAccessibleEvent event(part, QAccessible::NameChanged);
            accessible_events::Send(event);
        }
    }
}

void NotifyCaptionChanged(CMainFrame& frame) {
    // Nothing is done before the caption exists or while no accessibility client is listening, so
    // no part interface is created in those cases.
    if (!frame.HasChrome() || !accessible_events::Listening()) {
        return;
    }
    // If the frame's interface is not a FrameAccessible, the cast fails and nothing is sent.
    if (auto* face =
            dynamic_cast<FrameAccessible*>(QAccessible::queryAccessibleInterface(&frame))) {
        face->CaptionChanged();
    }
}
