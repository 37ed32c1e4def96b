#include "frame/ShellAccessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QWindow>

#include "controls/CLabel.h"
#include "controls/CPopupInfoWnd.h"
#include "controls/CXeScrollBarBase.h"
#include "controls/ControlsAccessible.h"
#include "controls/LineEditAccessible.h"
#include "controls/MenuEntryAccessible.h"
#include "desktop/ReaderNoticeFilter.h"
#include "desktop/SpokenNotice.h"
#include "frame/CConsoleWndBase.h"
#include "frame/CHalyxSplitter.h"
#include "frame/CMainFrame.h"
#include "frame/FrameAccessible.h"
#include "frame/SplitterAccessible.h"

namespace {

// The program's windows as a reader finds them. Qt leaves its pop-ups out, so a menu opened lies
// in no window to a reader, which then takes it for gone and says of it only the entry chosen,
// not that a menu opened; a pop-up that shows is one of the windows here.
class ApplicationAccessible final : public QAccessibleApplication {
public:
    int childCount() const override { return static_cast<int>(Windows().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr ? static_cast<int>(Windows().indexOf(child->object())) : -1;
    }
    QAccessibleInterface* child(int index) const override {
        const QObjectList windows = Windows();
        return index >= 0 && index < windows.size()
                   ? QAccessible::queryAccessibleInterface(windows.at(index))
                   : nullptr;
    }

private:
    static QObjectList Windows() {
        QObjectList windows;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->type() == Qt::Desktop ||
                (window->type() == Qt::Popup && !window->isVisible())) {
                continue;
            }
            if (QAccessibleInterface* root = window->accessibleRoot();
                root != nullptr && root->object() != nullptr) {
                windows.append(root->object());
            }
        }
        return windows;
    }
};

QAccessibleInterface* ShellAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QApplication") && object == qApp) {
        return new ApplicationAccessible;
    }
    if (className == QLatin1String("CMainFrame")) {
        return new FrameAccessible(static_cast<CMainFrame*>(object));
    }
    if (className == QLatin1String("CConsoleWndBase")) {
        // A pane is a named group: a reader names the pane the focus comes into, whichever
        // control inside takes it (as a plain widget it would be a filler, which it passes over).
        return new QAccessibleWidget(static_cast<CConsoleWndBase*>(object), QAccessible::Grouping);
    }
    if (className == QLatin1String("CXeScrollBarBase")) {
        return new ScrollBarAccessible(static_cast<CXeScrollBarBase*>(object));
    }
    if (className == QLatin1String("CHalyxSplitter")) {
        return new SplitterAccessible(static_cast<CHalyxSplitter*>(object));
    }
    if (className == QLatin1String("CLabel")) {
        return new LabelAccessible(static_cast<CLabel*>(object));
    }
    if (className == QLatin1String("CPopupInfoWnd")) {
        // A pop-up is a window of its own; as a plain widget it would be a filler, which a
        // reader passes over.
        return new QAccessibleWidget(static_cast<CPopupInfoWnd*>(object), QAccessible::Window);
    }
    if (className == QLatin1String("QLineEdit")) {
        // Asked before Qt's own factory, which the application installed first: Qt asks the
        // factories the other way round. A spin box's own edit has no face: the spin box reads
        // its text, as Qt has it.
        auto* edit = static_cast<QLineEdit*>(object);
        return edit->objectName() == QLatin1String("qt_spinbox_lineedit")
                   ? nullptr
                   : new LineEditAccessible(edit);
    }
    if (className == QLatin1String("QMessageBox")) {
        return new MessageBoxAccessible(static_cast<QMessageBox*>(object));
    }
    if (className == QLatin1String("SpokenNotice")) {
        return new QAccessibleWidget(static_cast<SpokenNotice*>(object), QAccessible::Notification);
    }
    return MakeMenuEntryAccessible(className, object);
}

}  // namespace

void InstallShellAccessibility() {
    // Qt keeps a factory once however often it is installed.
    QAccessible::installFactory(ShellAccessibleFactory);
    reader_notice_filter::Install();
}
