#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

// What a screen reader says by itself when something changes out of the operator's sight: a
// call's progress and its party, a ringing extension, new voice mail, a missed call. A reader
// speaks a label whose text changes only while the label has the focus, but it speaks an object
// of the notification role whenever one shows, with its name and description, wherever the
// focus is. So each top-level window that has such news keeps notices: children that are never
// drawn and take no input, and that a reader is told show with each new text. A reader reads a
// notice's words when it comes to the showing, which may be after the next news was told: each
// news has a notice of its own, and a notice is used again only after kKept later ones. GUI
// thread.
class SpokenNotice final : public QWidget {
    Q_OBJECT

public:
    // Has a screen reader speak text, then detail, through the notice of from's window (made on
    // first use, owned by that window); nothing when nobody listens or text is empty.
    static void Announce(QWidget* from, const QString& text, const QString& detail = QString());
    // Announce, once the keyboard is in a shown window of the application again: a dialog that
    // just closed hands it back after (the desktop does, or the console where no window manager
    // does), and a reader cuts a notice short with the focus it tells next. At once when it is.
    static void AnnounceWithKeyboard(QWidget* from, const QString& text);
    // How many notices a window keeps: the news told in one burst (a call's change, a card's
    // ringing, new voice mail) each keep their words until a reader has read them.
    static constexpr int kKept = 8;

private:
    explicit SpokenNotice(QWidget* window);
    // The notice of window for the next news: a new one while it keeps fewer than kKept, else
    // the one told longest ago.
    static SpokenNotice* Next(QWidget* window);

    // When the notice was last told, in the order of all notices told.
    uint64_t told_ = 0;
};
