#include "desktop/SpokenNotice.h"

#include <QAccessible>

#include "controls/AccessibleEvents.h"

namespace {

constexpr const char* kNoticeName = "spokenNotice";

}  // namespace

SpokenNotice::SpokenNotice(QWidget* window) : QWidget(window) {
    setObjectName(kNoticeName);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Never shown as a widget: Qt would tell the reader of that showing too, before the notice
    // has a text, and again with every show of its window. The notice tells of each showing
    // itself.
    hide();
}

SpokenNotice* SpokenNotice::Of(const QWidget* window) {
    return window != nullptr
               ? window->findChild<SpokenNotice*>(kNoticeName, Qt::FindDirectChildrenOnly)
               : nullptr;
}

void SpokenNotice::Announce(QWidget* from, const QString& text, const QString& detail) {
    if (from == nullptr || text.isEmpty() || !accessible_events::Listening()) {
        return;
    }
    QWidget* window = from->window();
    SpokenNotice* notice = Of(window);
    if (notice == nullptr) {
        notice = new SpokenNotice(window);
    }
    notice->setAccessibleName(text);
    notice->setAccessibleDescription(detail);
    // The reader's bus turns the showing into "showing" on the notice, which it speaks.
    accessible_events::SendAbout(notice, QAccessible::ObjectShow);
}
