#pragma once

#include <QString>
#include <QWidget>

// What a screen reader says by itself when something changes out of the operator's sight: a
// call's progress and its party, a ringing extension, new voice mail, a missed call. A reader
// speaks a label whose text changes only while the label has the focus, but it speaks an object
// of the notification role whenever one shows, with its name and description, wherever the
// focus is. So each top-level window that has such news keeps one notice: a child that is never
// drawn and takes no input, and that a reader is told shows again with each new text. GUI
// thread.
class SpokenNotice final : public QWidget {
    Q_OBJECT

public:
    // Has a screen reader speak text, then detail, through the notice of from's window (made on
    // first use, owned by that window); nothing when nobody listens or text is empty.
    static void Announce(QWidget* from, const QString& text, const QString& detail = QString());
    // The notice of that window; null while it has none.
    static SpokenNotice* Of(const QWidget* window);

private:
    explicit SpokenNotice(QWidget* window);
};
