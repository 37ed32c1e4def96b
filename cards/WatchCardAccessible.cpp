#include "cards/WatchCardAccessible.h"

#include <QAccessibleEvent>
#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CardActions.h"
#include "cards/CardRules.h"
#include "controls/AccessibleEvents.h"
#include "controls/AccessibleRowList.h"
#include "desktop/SpokenNotice.h"
#include "resources/Resources.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

namespace {

QString TypeWord(int type) {
    const std::optional<StringId> words = ExtensionTypeWords(type);
    return words ? Resources::String(*words) : QString();
}

// A call stands in a park orbit from the moment the orbit answers it until it goes.
bool IsParked(int state) {
    return state == kPhoneOffHook || state == kPhoneInCall || state == kPhoneBusy;
}

bool HoldsParkedCall(const WatchedPhone& phone, const CardCallState& state) {
    return phone.type == kExtCallPark && state.monitored && IsParked(state.background);
}

// The calls a watched park orbit holds, the one that has waited longest first: the one a pick-up
// from the orbit takes.
std::vector<const WatchCallInfo*> ParkedCalls(const WatchedPhone& phone) {
    std::vector<const WatchCallInfo*> parked;
    if (phone.type != kExtCallPark || phone.dialogAnswered == 0 || phone.dialogSubscribed == 0) {
        return parked;
    }
    for (const WatchCallInfo& call : phone.calls) {
        if (IsParked(call.state)) {
            parked.push_back(&call);
        }
    }
    const auto since = [](const WatchCallInfo* call) {
        return call->talkStart != 0 ? call->talkStart : call->created;
    };
    std::stable_sort(parked.begin(), parked.end(),
                     [&](const auto* a, const auto* b) { return since(a) < since(b); });
    return parked;
}

QString CardLineState(int state) {
    switch (state) {
        case kPhoneRing:
            return Resources::String(StringId::kCardRinging);
        case kPhoneBusy:
            return Resources::String(StringId::kCardBusy);
        case kPhoneOffHook:
            return Resources::String(StringId::kCardTalking);
        case kPhoneInCall:
            return Resources::String(StringId::kCardInCall);
        default:
            return Resources::String(StringId::kCardIdle);
    }
}

// The other party of a call as the card shows it: its name, and its number up to the at-sign.
QString CardPartner(const WatchCallInfo& call) {
    const std::string& remote = call.remoteParty;
    const QString number = SpokenText(remote.substr(0, remote.find('@'))).Text();
    const QString name = SpokenText(call.displayName).Text();
    if (name.isEmpty() || name == number) {
        return number;
    }
    return number.isEmpty() ? name : name + QLatin1Char(' ') + number;
}

// Which call a notice was about: its id, or its party when the exchange gave no id.
QString CallKey(const WatchCallInfo& call) {
    return call.callId != 0 ? QString::number(call.callId) : CardPartner(call);
}

}  // namespace

QString CardSpokenState(const WatchedPhone& phone) {
    QStringList parts;
    if (phone.type != kExtUser) {
        parts.append(TypeWord(phone.type));
    }
    if (phone.presenceAnswered != 0 && phone.presenceSubscribed != 0) {
        QString presence = phone.dnd != 0 ? Resources::String(StringId::kDoNotDisturb)
                                          : SpokenText(PresenceWord(phone.status)).Text();
        if (!phone.customNote.empty()) {
            presence +=
                QStringLiteral(" (") + SpokenText(phone.customNote).Text() + QLatin1Char(')');
        }
        parts.append(presence);
    }
    const CardCallState state = GetCardCallState(phone);
    if (!state.monitored) {
        if (phone.dialogAnswered != 0) {
            parts.append(Resources::String(StringId::kCallsNotShown));
        }
        return parts.join(QStringLiteral(". "));
    }
    QString calls = HoldsParkedCall(phone, state) ? Resources::String(StringId::kParked)
                                                  : CardLineState(state.background);
    if (const QString partner = CardPartner(state.call); !partner.isEmpty()) {
        calls = Resources::Labelled(calls, partner);
    }
    parts.append(calls);
    if (HoldsParkedCall(phone, state)) {
        const auto waiting = static_cast<int>(ParkedCalls(phone).size());
        parts.append(waiting == 1 ? Resources::String(StringId::kOneCallWaits)
                                  : Resources::String(StringId::kCallsWait).arg(waiting));
        return parts.join(QStringLiteral(". "));
    }
    int64_t earliest = 0;
    if (const int active = phone.CountActiveCalls(earliest); active > 1) {
        parts.append(Resources::String(StringId::kCallCount).arg(active));
    }
    return parts.join(QStringLiteral(". "));
}

// ---- the card ----

WatchCardAccessible::WatchCardAccessible(CHalyxCard* card)
    : QAccessibleWidget(card, QAccessible::ListItem) {}

CHalyxCard& WatchCardAccessible::Card() const {
    return *static_cast<CHalyxCard*>(widget());
}

const QString& WatchCardAccessible::CallAction() {
    static const QString name = QStringLiteral("Call");
    return name;
}

const QString& WatchCardAccessible::ParkAction() {
    static const QString name = QStringLiteral("Park");
    return name;
}

const QString& WatchCardAccessible::PickUpAction() {
    static const QString name = QStringLiteral("Pick up");
    return name;
}

const QString& WatchCardAccessible::InterceptAction() {
    static const QString name = QStringLiteral("Intercept");
    return name;
}

QString WatchCardAccessible::ActionOf(const CardRequest& request, const WatchedPhone* phone) {
    switch (request.kind) {
        case CardRequestKind::kMakeCall:
            return CallAction();
        case CardRequestKind::kParkOrPickup:
            return phone != nullptr && phone->callCount == 0 ? ParkAction() : PickUpAction();
        case CardRequestKind::kInterceptCall:
            return InterceptAction();
        default:
            return {};
    }
}

QString WatchCardAccessible::text(QAccessible::Text type) const {
    const WatchedPhone* phone = Card().Phone();
    if (phone == nullptr) {
        return QAccessibleWidget::text(type);
    }
    switch (type) {
        case QAccessible::Name:
            return SpokenText(phone->number + " " + phone->displayName).Text();
        case QAccessible::Description: {
            QString described = CardSpokenState(*phone);
            // A pick-up from an orbit takes the call that has waited longest, which need not be
            // the one the card shows.
            const std::vector<const WatchCallInfo*> parked = ParkedCalls(*phone);
            if (!parked.empty() && ActionOf(Card().DoubleClickRequest(), phone) == PickUpAction()) {
                described +=
                    QStringLiteral(". ") +
                    Resources::String(StringId::kActionTakes).arg(CardPartner(*parked.front()));
            }
            return described;
        }
        default:
            return QAccessibleWidget::text(type);
    }
}

QStringList WatchCardAccessible::actionNames() const {
    const QString action = ActionOf(Card().DoubleClickRequest(), Card().Phone());
    return action.isEmpty() ? QStringList() : QStringList{action};
}

QString WatchCardAccessible::localizedActionName(const QString& name) const {
    if (name == CallAction()) {
        return Resources::String(StringId::kCall);
    }
    if (name == ParkAction()) {
        return Resources::String(StringId::kParkCall);
    }
    if (name == PickUpAction()) {
        return Resources::String(StringId::kCardPickUp);
    }
    if (name == InterceptAction()) {
        return Resources::String(StringId::kCardIntercept);
    }
    return QAccessibleWidget::localizedActionName(name);
}

void WatchCardAccessible::doAction(const QString& name) {
    if (!actionNames().contains(name)) {
        return;
    }
    // Run from the loop, as a double-click is: the request may open a window that waits for the
    // operator, and the listener that asked for the action must not wait with it.
    QPointer<CHalyxCard> card(&Card());
    QMetaObject::invokeMethod(
        card,
        [card, name] {
            if (!card || card->Phone() == nullptr) {
                return;
            }
            const CardRequest request = card->DoubleClickRequest();
            if (ActionOf(request, card->Phone()) == name) {
                card->SendRequest(request, *card->Phone());
            }
        },
        Qt::QueuedConnection);
}

QStringList WatchCardAccessible::keyBindingsForAction(const QString&) const {
    return {};
}

void WatchCardAccessible::Refresh() {
    const QString name = text(QAccessible::Name);
    const QString description = text(QAccessible::Description);
    const bool told = std::exchange(told_, true);
    const bool renamed = told && name != name_;
    const bool changed = told && description != description_;
    name_ = name;
    description_ = description;
    if (renamed) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        accessible_events::Send(event);
    }
    if (changed) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        accessible_events::Send(event);
    }
    // A reader follows a card's description only while the card has the focus; a ringing
    // extension is news wherever the focus is, once for each call that rings it (its caller's
    // name may come a moment after the call). Not the operator's own card: her own calls are
    // told by the phone pane, with the party and which way they go. Nor while she is in a dialog
    // or a menu: on a busy exchange extensions ring every few seconds, and their news would cut
    // the reading of what she has open, where she cannot act on a ring anyway; the cards show
    // it when she comes back. Nor a card that rings with her own call: the phone pane tells it
    // as the call she placed.
    const WatchedPhone* phone = Card().Phone();
    const CardCallState calls = phone != nullptr ? GetCardCallState(*phone) : CardCallState{};
    std::optional<QString> ringing;
    if (calls.monitored && calls.background == kPhoneRing && !Card().IsOwnCard() &&
        !Card().IsWithOperator(calls.call)) {
        ringing = CallKey(calls.call);
    }
    const bool elsewhere = QApplication::activeModalWidget() != nullptr ||
                           QApplication::activePopupWidget() != nullptr;
    if (ringing && ringing != ringing_ && !elsewhere) {
        SpokenNotice::Announce(&Card(), name, description);
    }
    ringing_ = ringing;
    // A call parked on an orbit is news wherever the focus is: the operator who parked it hears
    // where it waits. Each call is news once, when it arrives, though an earlier one still waits
    // there; one that leaves, or that moves up when an earlier one leaves, is not.
    std::set<QString> parked;
    for (const WatchCallInfo* call :
         phone != nullptr ? ParkedCalls(*phone) : std::vector<const WatchCallInfo*>()) {
        QString key = CallKey(*call);
        // A call the exchange had parked before the console saw it (one waiting at sign-in) is
        // the orbit's state, not news.
        const bool parkedBefore = call->talkStart != 0 && call->talkStart < call->created;
        if (!parked_.contains(key) && !parkedBefore) {
            SpokenNotice::Announce(
                &Card(),
                Resources::String(StringId::kParkedOn).arg(SpokenText(phone->number).Text()),
                CardPartner(*call));
        }
        parked.insert(std::move(key));
    }
    parked_ = std::move(parked);
}

void NotifyCardChanged(CHalyxCard& card) {
    if (!accessible_events::Listening()) {
        return;
    }
    if (auto* face =
            dynamic_cast<WatchCardAccessible*>(QAccessible::queryAccessibleInterface(&card))) {
        face->Refresh();
    }
}

// ---- the card list ----

CardListAccessible::CardListAccessible(CCardListCtrl* list)
    : QAccessibleWidget(list, QAccessible::List) {}

CCardListCtrl& CardListAccessible::List() const {
    return *static_cast<CCardListCtrl*>(widget());
}

int CardListAccessible::childCount() const {
    return static_cast<int>(List().Cards().size());
}

QAccessibleInterface* CardListAccessible::child(int index) const {
    const auto& cards = List().Cards();
    if (index < 0 || static_cast<size_t>(index) >= cards.size()) {
        return nullptr;
    }
    return QAccessible::queryAccessibleInterface(cards[static_cast<size_t>(index)].get());
}

int CardListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr) {
        return -1;
    }
    const QObject* object = child->object();
    const auto& cards = List().Cards();
    const auto found = std::find_if(cards.begin(), cards.end(),
                                    [object](const auto& card) { return card.get() == object; });
    return found == cards.end() ? -1 : static_cast<int>(found - cards.begin());
}
