#pragma once

#include <QRgb>
#include <cstdint>
#include <string>

#include "watch/WatchCallInfo.h"

class HudConfig;
struct WatchedPhone;

// A card's size and the cell it takes in the card grid.
inline constexpr int kCardWidth = 146;
inline constexpr int kCardHeight = 106;

// Image ids of the card art.
inline constexpr int kPresenceIconDnd = 573;
inline constexpr int kPresenceIconOther = 646;
inline constexpr int kDefaultCardPicture = 643;

// What a card shows of its phone's calls: whether the dialog subscription works, the call
// shown (an empty one when there is none to show), its state and the background state.
struct CardCallState {
    bool monitored = false;
    WatchCallInfo call;
    int state = 0;
    int background = 0;
};
CardCallState GetCardCallState(const WatchedPhone& phone);

// The two colours of the state gradient (middle and edges) and whether the card lays out its
// names as for an idle phone.
struct CardGradient {
    QRgb middle;
    QRgb edges;
    bool idleLayout;
};
CardGradient GetCardGradient(bool dialogAnswered, bool dialogSucceeded, int background);

// The light and dark colour of one of the eighteen card colours; an index outside 0 to 17
// (the store accepts 18) shows as the last colour.
struct CardColourPair {
    QRgb light;
    QRgb dark;
};
inline constexpr int kCardColourCount = 18;
CardColourPair GetCardColour(int index);

// The colour of the body texts.
inline constexpr QRgb kCardTextColour = qRgb(7, 33, 49);
// The relative luminance of a colour (0 black to 1 white) and the contrast ratio of two colours
// (1 to 21), as the web's accessibility guidelines define them.
double RelativeLuminance(QRgb colour);
double ContrastRatio(QRgb a, QRgb b);
// The colour of the header texts on a card colour's header band, whose middle is the pair's dark
// colour: white on a dark band, the body text colour on a light one (such as the gold), whichever
// stands out more.
QRgb CardHeaderTextColour(const CardColourPair& colours);

// The border key a card's colour is kept in: the own card's key, else the key of its extension
// type; null for a type that has none of its own.
int HudConfig::*CardBorderKey(int type, bool own);
// The colour index of a card's frame: types without a key of their own take the users' colour.
int CardColourIndex(const HudConfig& config, int type, bool own);

// The header badge of an attendant, park, paging, conference or queue card ("AA", "PARK",
// "PAGE", "CONF", "ACD" in English); empty for the other types.
std::string CardBadge(int type);

// The presence icon for a status text (letter case ignored); the do-not-disturb flag wins.
int PresenceIconFor(const std::string& status, bool dnd);

// What a changed presence text does to a card: the icon to draw now (0 for none: the
// do-not-disturb flag decides on the next render) and the offline mark (7 offline, else 0).
struct PresenceTextClass {
    int icon;
    int offlineMark;
};
PresenceTextClass ClassifyPresenceText(const std::string& status);

// "h:mm:ss" with the hours taken modulo a day; a negative span reads as 0.
std::string TalkTimeText(int64_t seconds);
// "N/h:mm:ss" under a day, "N/d day" or "N/d days" from one day on.
std::string CallCountText(int count, int64_t seconds);
