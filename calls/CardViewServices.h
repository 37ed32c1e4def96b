#pragma once

#include <string>

class WatchedPhone;

// What the call manager uses of the watch view and its cards. GUI thread only.
class CardViewServices {
public:
    virtual ~CardViewServices() = default;

    // Non-zero when a new card was made; 0 when the extension already had one (it is bound to
    // the phone) or the card could not be made.
    virtual int AddCard(WatchedPhone& phone) = 0;
    virtual void RemoveCard(WatchedPhone& phone) = 0;
    virtual void RemoveAllCards() = 0;
    virtual bool HasCard(const WatchedPhone& phone) const = 0;
    virtual void SyncCards() = 0;
    virtual void ModifyCard(WatchedPhone& phone) = 0;
    virtual void UpdateCallState(WatchedPhone& phone) = 0;
    virtual void RenderCard(WatchedPhone& phone) = 0;
    virtual void SetPresence(WatchedPhone& phone) = 0;
    virtual void RefreshCard(WatchedPhone& phone) = 0;
};
