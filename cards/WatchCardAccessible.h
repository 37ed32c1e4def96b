#pragma once

#include <QAccessibleWidget>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>

class CCardListCtrl;
class CHalyxCard;
struct CardRequest;
struct WatchedPhone;

// What a card tells a screen reader of its extension: its kind when it is not a user, its
// presence (with the note), and its calls (ringing, busy, talking, with whom, how many). The
// running talk time is left out, so the text changes only when the state does.
QString CardSpokenState(const WatchedPhone& phone);

// A watched extension's card as a screen reader reads it: an item of the card list, named by
// the extension's number and name, described by its presence and calls, with the action a
// double-click on it takes ("Call", "Park", "Pick up" or "Intercept"), which it runs as the
// double-click does. GUI thread.
class WatchCardAccessible final : public QAccessibleWidget {
public:
    explicit WatchCardAccessible(CHalyxCard* card);

    QString text(QAccessible::Text type) const override;
    QStringList actionNames() const override;
    QString localizedActionName(const QString& name) const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

    // The card was laid out anew: listeners hear when its name or its state text changed.
    void Refresh();

    // The actions' names.
    static const QString& CallAction();
    static const QString& ParkAction();
    static const QString& PickUpAction();
    static const QString& InterceptAction();

private:
    CHalyxCard& Card() const;
    // The action of a request on the card's phone; empty for none. A park orbit's request parks
    // the operator's call while the orbit holds none, and picks the held call up otherwise.
    static QString ActionOf(const CardRequest& request, const WatchedPhone* phone);

    bool told_ = false;
    QString name_;
    QString description_;
    // The call that rings the extension, as last told; none while none does.
    std::optional<QString> ringing_;
    // The calls a park orbit holds, as last seen (by call id).
    std::set<QString> parked_;
};

// The card list as a screen reader reads it: a list of the cards in the order they stand.
class CardListAccessible final : public QAccessibleWidget {
public:
    explicit CardListAccessible(CCardListCtrl* list);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    CCardListCtrl& List() const;
};

// The card was laid out anew (its phone's presence or calls changed).
void NotifyCardChanged(CHalyxCard& card);
