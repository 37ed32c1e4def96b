#include "desktop/ReaderNoticeFilter.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QWidget>
#include <utility>

namespace reader_notice_filter {

namespace {

Sink& CurrentSink() {
    static Sink sink;
    return sink;
}

void Pass(QAccessibleEvent& event) {
    if (const Sink sink = CurrentSink()) {
        sink(event);
        return;
    }
    // Qt hands a notice to its bridge only while no handler is installed: the filter steps aside
    // for the one notice.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(&event);
    QAccessible::installUpdateHandler(Tell);
}

bool IsPasswordBox(QAccessibleEvent& event) {
    QAccessibleInterface* face = event.accessibleInterface();
    return face != nullptr && face->isValid() && face->state().passwordEdit;
}

QString Masked(const QString& text) {
    return QString(text.size(), QChar(0x25CF));
}

bool HasFocus(QObject* object) {
    const auto* widget = qobject_cast<QWidget*>(object);
    return widget == nullptr || widget->hasFocus();
}

void PassMasked(QAccessibleEvent& event) {
    switch (event.type()) {
        case QAccessible::TextInserted: {
            const auto& typed = static_cast<QAccessibleTextInsertEvent&>(event);
            QAccessibleTextInsertEvent masked(event.object(), typed.changePosition(),
                                              Masked(typed.textInserted()));
            masked.setCursorPosition(typed.cursorPosition());
            Pass(masked);
            return;
        }
        case QAccessible::TextRemoved: {
            const auto& taken = static_cast<QAccessibleTextRemoveEvent&>(event);
            QAccessibleTextRemoveEvent masked(event.object(), taken.changePosition(),
                                              Masked(taken.textRemoved()));
            masked.setCursorPosition(taken.cursorPosition());
            Pass(masked);
            return;
        }
        default: {
            const auto& changed = static_cast<QAccessibleTextUpdateEvent&>(event);
            QAccessibleTextUpdateEvent masked(event.object(), changed.changePosition(),
                                              Masked(changed.textRemoved()),
                                              Masked(changed.textInserted()));
            masked.setCursorPosition(changed.cursorPosition());
            Pass(masked);
            return;
        }
    }
}

}  // namespace

void Tell(QAccessibleEvent* event) {
    switch (event->type()) {
        case QAccessible::TableModelChanged:
            // Qt has brought its table's rows up to date before it called here, and its bridge
            // tells a reader nothing of it: a second pass through Qt would move the rows twice.
            return;
        case QAccessible::TextCaretMoved:
        case QAccessible::TextSelectionChanged:
            if (!HasFocus(event->object())) {
                return;
            }
            break;
        case QAccessible::TextInserted:
        case QAccessible::TextRemoved:
        case QAccessible::TextUpdated:
            if (IsPasswordBox(*event)) {
                PassMasked(*event);
                return;
            }
            break;
        case QAccessible::Focus: {
            Pass(*event);
            QAccessibleInterface* face =
                event->child() < 0 ? event->accessibleInterface() : nullptr;
            QAccessibleInterface* inner =
                face != nullptr && face->isValid() ? face->focusChild() : nullptr;
            if (inner != nullptr && inner != face && inner->isValid()) {
                QAccessibleEvent row(inner, QAccessible::Focus);
                Pass(row);
            }
            return;
        }
        default:
            break;
    }
    Pass(*event);
}

void Install() {
    QAccessible::installUpdateHandler(Tell);
}

Sink SetSink(Sink sink) {
    return std::exchange(CurrentSink(), std::move(sink));
}

}  // namespace reader_notice_filter
