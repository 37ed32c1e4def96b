#include "desktop/SpokenNotice.h"

#include <QAccessible>
#include <QApplication>
#include <QList>
#include <QPointer>
#include <algorithm>
#include <memory>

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

SpokenNotice* SpokenNotice::Next(QWidget* window) {
    const QList<SpokenNotice*> kept =
        window->findChildren<SpokenNotice*>(kNoticeName, Qt::FindDirectChildrenOnly);
    if (kept.size() < kKept) {
        return new SpokenNotice(window);
    }
    return *std::min_element(
        kept.begin(), kept.end(),
        [](const SpokenNotice* a, const SpokenNotice* b) { return a->told_ < b->told_; });
}

void SpokenNotice::AnnounceWithKeyboard(QWidget* from, const QString& text) {
    if (from == nullptr || text.isEmpty() || !accessible_events::Listening()) {
        return;
    }
    const auto settled = [] {
        const QWidget* active = QApplication::activeWindow();
        return active != nullptr && active->isVisible() && QApplication::focusWidget() != nullptr &&
               QApplication::activePopupWidget() == nullptr;
    };
    if (settled()) {
        Announce(from, text);
        return;
    }
    QPointer<QWidget> window(from->window());
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(qApp, &QApplication::focusChanged, window,
                                   [window, text, settled, connection](QWidget*, QWidget*) {
                                       if (window.isNull() || !settled()) {
                                           return;
                                       }
                                       QObject::disconnect(*connection);
                                       // After the focus the change is about, which Qt tells
                                       // once its own handlers are done.
                                       QMetaObject::invokeMethod(
                                           window, [window, text] { Announce(window, text); },
                                           Qt::QueuedConnection);
                                   });
}

void SpokenNotice::Announce(QWidget* from, const QString& text, const QString& detail) {
    if (from == nullptr || text.isEmpty() || !accessible_events::Listening()) {
        return;
    }
    static uint64_t told = 0;
    SpokenNotice* notice = Next(from->window());
    notice->told_ = ++told;
    notice->setAccessibleName(text);
    notice->setAccessibleDescription(detail);
    // The reader's bus turns the showing into "showing" on the notice, which it speaks.
    accessible_events::SendAbout(notice, QAccessible::ObjectShow);
}
