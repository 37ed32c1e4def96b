/*
 * Decides, without side effects, what a double-click on a card or a drop of one card on another
 * asks for, from the phone's line state and extension type. It returns a CardRequest and leaves
 * the sending to the card commands.
 */
#include "cards/CardActions.h"

#include "base/StringUtils.h"
#include "cards/CardRules.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

namespace {

CardRequest Make(NumberMode mode) {
    CardRequest request;
    request.kind = CardRequestKind::kMakeCall;
    request.mode = mode;
    return request;
}

CardRequest ParkOrPickup() {
    CardRequest request;
    request.kind = CardRequestKind::kParkOrPickup;
    request.mode = NumberMode::kCall;
    return request;
}

// Taking a call to the own phone makes no sense when the own phone is the caller.
CardRequest Intercept(const WatchedPhone& phone, const std::string& ownNumber) {
    CardRequest request;
    // The lookup fills request.call even when the kind stays kNone.
    if (phone.FindRingingOrActiveCall(request.call) != 0 &&
        !StringUtils::EqualsIgnoringCase(request.call.remoteParty, ownNumber)) {
        request.kind = CardRequestKind::kInterceptCall;
    }
    return request;
}

}  // namespace

CardRequest CardGestureRequest(const WatchedPhone& phone, const std::string& ownNumber,
                               NumberMode callMode) {
    // A phone is monitored only when both its dialog-answered and dialog-subscribed flags are set.
    const bool monitored = phone.dialogAnswered != 0 && phone.dialogSubscribed != 0;
    const int type = phone.type;
    switch (phone.lineState) {
        case kPhoneIdle:
        case kPhoneOffHook:
            if (type == kExtAttendant || type == kExtUser) {
                return Make(callMode);
            }
            // A park extension offers park-or-pickup when it is monitored or off hook; otherwise
            // it falls through to dialling as is.
            if (type == kExtCallPark && (monitored || phone.lineState == kPhoneOffHook)) {
                return ParkOrPickup();
            }
            // A paging extension dials only while idle, so an off-hook paging card asks nothing.
            if (type == kExtCallPark || type == kExtConference || type == kExtAcdGroup ||
                (type == kExtPaging && phone.lineState == kPhoneIdle)) {
                return Make(NumberMode::kDialAsIs);
            }
            return {};
        case kPhoneRing:
            // A ringing phone can be intercepted only when it is a user extension; every other
            // line state asks nothing.
            return type == kExtUser ? Intercept(phone, ownNumber) : CardRequest{};
        default:
            return {};
    }
}

CardRequest DropOnOwnCardRequest(const WatchedPhone& dragged, const WatchedPhone& own,
                                 const std::string& ownNumber) {
    if (dragged.type != kExtUser) {
        return {};
    }
    if (dragged.lineState == kPhoneRing) {
        return Intercept(dragged, ownNumber);
    }
    WatchCallInfo first;
    // The barge-in menu needs the dragged phone to be off hook with a first call, and neither
    // phone may already have a call with the other.
    if (dragged.lineState == kPhoneOffHook && dragged.GetFirstCallInfo(first) != 0 &&
        dragged.HasCallWithParty(ownNumber) == 0 && own.HasCallWithParty(dragged.number) == 0) {
        CardRequest request;
        request.kind = CardRequestKind::kBargeInMenu;
        request.call = first;
        return request;
    }
    return {};
}
