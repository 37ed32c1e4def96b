/*
 * Gives screen readers accessible faces for the console's scroll bar, labels and message boxes,
 * and sends value-change notices. The scroll bar's face answers the value interface through
 * interface_cast and reads its position, range and enabled state from the bar on each call, so it
 * keeps no state of its own. NotifyValueChanged is called by the controls themselves and sends
 * nothing while no one listens.
 */
#include "controls/ControlsAccessible.h"

#include <QAccessibleValueChangeEvent>
#include <QMessageBox>
#include <algorithm>

#include "controls/AccessibleEvents.h"
#include "controls/CLabel.h"
#include "controls/CXeScrollBarBase.h"

// Value queries get the value interface; every other interface type is answered by the widget
// face.
void* ValueControlAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) {
        return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

// ---- scroll bar ----

ScrollBarAccessible::ScrollBarAccessible(CXeScrollBarBase* bar)
    : ValueControlAccessible(bar, QAccessible::ScrollBar) {}

CXeScrollBarBase& ScrollBarAccessible::Bar() const {
    return *static_cast<CXeScrollBarBase*>(widget());
}

QAccessible::State ScrollBarAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // The bar disables itself, apart from the widget's own enabled state.
    if (!Bar().IsBarEnabled()) {
        state.disabled = true;
    }
    return state;
}

QVariant ScrollBarAccessible::currentValue() const {
    return Bar().GetPos();
}

// A value that is not a number, or a bar that is disabled, leaves the position as it is.
void ScrollBarAccessible::setCurrentValue(const QVariant& value) {
    bool number = false;
    const int position = value.toInt(&number);
    if (number && Bar().IsBarEnabled()) {
        Bar().ScrollTo(position);
    }
}

// The reported maximum is Highest(), raised to the range's minimum when it is lower, so a reader
// never gets a maximum below the minimum: a range starting at 10 with Highest() at 4 reports 10.
QVariant ScrollBarAccessible::maximumValue() const {
    int minimum = 0;
    int maximum = 0;
    Bar().GetRange(minimum, maximum);
    return std::max(minimum, Bar().Highest());
}

QVariant ScrollBarAccessible::minimumValue() const {
    int minimum = 0;
    int maximum = 0;
    Bar().GetRange(minimum, maximum);
    return minimum;
}

// ---- label ----

LabelAccessible::LabelAccessible(CLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText) {}

CLabel& LabelAccessible::Label() const {
    return *static_cast<CLabel*>(widget());
}

QString LabelAccessible::text(QAccessible::Text type) const {
    if (type == QAccessible::Name && !Label().Text().isEmpty()) {
        return Label().Text();
    }
    return QAccessibleWidget::text(type);
}

QAccessible::State LabelAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    return state;
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> LabelAccessible::relations(
    QAccessible::Relation match) const {
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> found =
        QAccessibleWidget::relations(match);
    QWidget* owner = Label().LabelFor();
    // The label's target is added as a Labelled relation only when the caller asked for that
    // relation and the target has an accessible face.
    if (owner != nullptr && (match & QAccessible::Labelled) != 0) {
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(owner)) {
            found.append({face, QAccessible::Labelled});
        }
    }
    return found;
}

// ---- notices ----

void NotifyValueChanged(QWidget* control, int before, int now) {
    // Equal values, a null control and no listener each send nothing.
    if (before == now || control == nullptr || !accessible_events::Listening()) {
        return;
    }
    QAccessibleValueChangeEvent event(control, now);
    accessible_events::Send(event);
}

MessageBoxAccessible::MessageBoxAccessible(QMessageBox* box)
    : QAccessibleWidget(box, QAccessible::AlertMessage) {}

QMessageBox& MessageBoxAccessible::Box() const {
    return *static_cast<QMessageBox*>(widget());
}

QString MessageBoxAccessible::text(QAccessible::Text type) const {
    const QMessageBox& box = Box();
    switch (type) {
        case QAccessible::Name:
            // With no window title, the box is named by its message text.
            return box.windowTitle().isEmpty() ? box.text() : box.windowTitle();
        case QAccessible::Value:
            return box.text();
        default:
            return QAccessibleWidget::text(type);
    }
}
