#pragma once

struct WatchedPhone;

// The operator's own phone, read by the cards: set when registration makes it, cleared when
// line 0 goes, so it never outlives the phone. GUI thread only.
WatchedPhone* GetOwnPhone();
void SetOwnPhone(WatchedPhone* phone);
