#include "desktop/ReaderNoticeFilter.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

#include "controls/LineEditAccessible.h"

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

// The widget whose focus the reader was last told.
QPointer<QObject>& ToldFocus() {
    static QPointer<QObject> told;
    return told;
}

// A box's caret and selection are news only once the reader knows the box has the focus: Qt
// gives a box the focus, the box selects its text as it takes it from the keyboard, and Qt tells
// the focus only after that; a reader that hears of the selection first speaks the bare text
// before the box's name. The reader reads the selection with the box as the focus comes.
bool HasToldFocus(QObject* object) {
    const auto* widget = qobject_cast<QWidget*>(object);
    return widget == nullptr || (widget->hasFocus() && ToldFocus() == object);
}

// What the reader was last told of each window's activation.
struct ToldActivation {
    QPointer<QObject> window;
    bool active = false;
};

std::vector<ToldActivation>& ToldActivations() {
    static std::vector<ToldActivation> told;
    return told;
}

// Qt tells a window's activation each time its native window gains or loses the keyboard, and a
// reader takes each as the window's coming forward and names it again; the window's own menu
// takes the keyboard from it and gives it back while the window stays the active one. Only a
// change of a window's activation is news (the first notice of a window always is), and a menu's
// never is.
bool IsActivationNews(QAccessibleEvent& event) {
    QAccessible::State onlyActive;
    onlyActive.active = true;
    QAccessibleInterface* face = event.accessibleInterface();
    auto* widget = qobject_cast<QWidget*>(event.object());
    if (static_cast<QAccessibleStateChangeEvent&>(event).changedStates() != onlyActive ||
        widget == nullptr || !widget->isWindow() || face == nullptr || !face->isValid()) {
        return true;
    }
    if (widget->windowType() == Qt::Popup) {
        // A menu opened over the window is no window of its own to a reader, which follows it by
        // its items' focus: told as one, it would name the window under it.
        return false;
    }
    const bool active = face->state().active;
    // While a menu is open the window under it stays the active one, whatever Qt tells of it:
    // Qt tells a window's activation as its native window gains the keyboard, before the
    // window counts as active, so what was last told of a window may be behind.
    const bool underMenu = QApplication::activePopupWidget() != nullptr;
    std::vector<ToldActivation>& told = ToldActivations();
    std::erase_if(told, [](const ToldActivation& entry) { return entry.window.isNull(); });
    auto entry = std::find_if(told.begin(), told.end(),
                              [widget](const ToldActivation& e) { return e.window == widget; });
    if (entry == told.end()) {
        told.push_back({widget, active});
        return !underMenu;
    }
    const bool news = !underMenu && entry->active != active;
    entry->active = active;
    return news;
}

void PassMasked(QAccessibleEvent& event) {
    switch (event.type()) {
        case QAccessible::TextInserted: {
            const auto& typed = static_cast<QAccessibleTextInsertEvent&>(event);
            QAccessibleTextInsertEvent masked(event.object(), typed.changePosition(),
                                              MaskedForReader(typed.textInserted()));
            masked.setCursorPosition(typed.cursorPosition());
            Pass(masked);
            return;
        }
        case QAccessible::TextRemoved: {
            const auto& taken = static_cast<QAccessibleTextRemoveEvent&>(event);
            QAccessibleTextRemoveEvent masked(event.object(), taken.changePosition(),
                                              MaskedForReader(taken.textRemoved()));
            masked.setCursorPosition(taken.cursorPosition());
            Pass(masked);
            return;
        }
        default: {
            const auto& changed = static_cast<QAccessibleTextUpdateEvent&>(event);
            QAccessibleTextUpdateEvent masked(event.object(), changed.changePosition(),
                                              MaskedForReader(changed.textRemoved()),
                                              MaskedForReader(changed.textInserted()));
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
            if (!HasToldFocus(event->object())) {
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
        case QAccessible::StateChanged:
            if (!IsActivationNews(*event)) {
                return;
            }
            break;
        case QAccessible::Focus: {
            // A menu tells its entries' focus while the focus stays with the widget under it,
            // whose caret is news again as soon as the menu has gone.
            if (event->object() != nullptr && event->object() == QApplication::focusWidget()) {
                ToldFocus() = event->object();
            }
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
