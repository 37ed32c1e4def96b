#pragma once

#include <QImage>
#include <QPoint>
#include <vector>

#include "cards/CardRules.h"
#include "controls/MenuModel.h"
#include "platform/StringId.h"

class CCardListCtrl;
class CHalyxCard;
struct WatchedPhone;

// What a card does for the operator, apart from how it looks and moves: the menus it offers (the
// status menu on the own card's presence, the context menu, the keyboard menu), the commands
// they carry (colours, style, joining a call, picture, name, status, Send Message), and the
// requests a double-click or a drop asks of the main frame. A dialog or a menu runs its own loop,
// in which the card or its phone may go: what follows one asks the card again. Belongs to its
// card; GUI thread.
class CardCommands {
public:
    CardCommands(CHalyxCard& card, CCardListCtrl& list) : card_(card), list_(list) {}

    // The menu a right click at that point opens: the status menu on the own card's presence
    // icon, else the card's context menu.
    std::vector<MenuItemModel> MenuAt(const QPoint& point) const;
    // The menu the keyboard opens on the card: its action, joining its call, its context menu.
    std::vector<MenuItemModel> KeyboardMenu() const;
    // Runs a card menu's command.
    void Run(int id);
    // What a double-click asks of the main frame now: a call, a pick-up or an intercept; nothing
    // on the own card, on a card that slides or where the card has nobody to ask.
    CardRequest DoubleClickRequest() const;
    // Asks the main frame for the request on the phone.
    void SendRequest(const CardRequest& request, WatchedPhone& phone) const;
    // Runs the card's action its menu offered when it opened. The card may have changed while
    // the operator chose: an offered take-over of a call that is no longer ringing is told as
    // over, never sent as whatever the card would do now (a call placed to the colleague).
    void RunOfferedAction(const CardRequest& offered) const;
    // The card was dropped on target: a call, a pick-up, an intercept, or on the own card the
    // menu of joining the call.
    void DropOn(CHalyxCard& target);
    // Makes a picture dropped on the card its extension's picture.
    void SetDroppedPicture(const QImage& image);
    // Asks for the note of the current status and tells the exchange.
    void UpdateStatusText();

private:
    // Tells the operator why the extension's call he chose to act on cannot be acted on (text:
    // the string whose "%s" is the colleague).
    void TellCallOver(const WatchedPhone& phone, StringId text) const;
    // The own card's phone dropped on the card would offer listening in on its call.
    bool OffersBargeIn() const;
    void UpdatePicture();
    void RemovePicture();
    void Rename();

    CHalyxCard& card_;
    CCardListCtrl& list_;
};
