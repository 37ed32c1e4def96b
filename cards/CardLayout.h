#pragma once

#include <QFont>
#include <QRect>
#include <QRgb>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "cards/CardRules.h"
#include "controls/ShownString.h"

class Picture;
struct PresenceStatusList;
struct WatchedPhone;

// The tool-tip areas of a card: presence icon (status text), header name, body name, caller
// name, caller number, custom note; area 5 is never used.
enum CardArea {
    kAreaPresence = 0,
    kAreaHeaderName,
    kAreaBodyName,
    kAreaCaller,
    kAreaRemote,
    kAreaUnused,
    kAreaNote,
    kAreaCount
};

// What lies under the state colours: white, the card list's drop-target glow, or the card's
// colour in three bands while the card moves.
enum class CardBackground { Plain, Glow, Bands };

// The card's fonts: Tahoma and Arial at the card's point sizes, and the smaller sizes a number
// takes where it would be cut in its own (never below 7 points, which still reads).
enum class CardFontKind {
    Tahoma8,
    Tahoma8Half,
    Tahoma9,
    Arial8,
    Tahoma7Half,
    Tahoma7,
    Arial7Half,
    Arial7
};
inline constexpr int kCardFontKinds = 8;
QFont CardFont(CardFontKind kind);

// Which line of the card a text is.
enum class CardLine {
    HeaderRight,   // the type's badge, or the extension number
    HeaderLeft,    // the display name (the number on a badged card without a name)
    BodyName,      // idle layout: the display name, at most two lines
    BodyNumber,    // idle layout: the extension number
    CallerName,    // call layout: the name the call's event carries
    CallerNumber,  // call layout: the caller's number (the remote party up to the at-sign)
    TalkTime,
    CallCount,
    Note
};

// One text as the card draws it: plain text, never markup.
struct CardText {
    CardLine line;
    // As shown: cut with an ellipsis where it did not fit.
    QString text;
    // The box it is drawn in, with its alignment and wrapping flags.
    QRect box;
    int flags = 0;
    // The part of the card the drawn text covers.
    QRect area;
    CardFontKind font;
    QRgb colour;
};

// A picture of the art table at its place on the card; id 0 for none.
struct CardIcon {
    int id = 0;
    QRect rect;
};

// The settings and drawing state a card is laid out with.
struct CardLook {
    int cardType = 0;
    int colourIndex = 6;
    CardBackground background = CardBackground::Plain;
    // The configured presence statuses (may be none): the presence icon's tool tip.
    const PresenceStatusList* statuses = nullptr;
    // Seconds since 1970, for the talk time and the call count.
    int64_t now = 0;
    // The operator holds the card's call aside: the talk-time line says so.
    bool heldAside = false;
};

// Everything a card shows and where: the areas the pointer and the tool tips use, the texts,
// which pictures go where. A pure result of the phone's state and the card's look; painting
// only draws it.
struct CardLayout {
    int cardType = 0;
    CardBackground background = CardBackground::Plain;
    CardGradient gradient{};
    CardColourPair colours{};
    int frameId = 0;
    // The card rings: it blinks between its state colours and white.
    bool ringing = false;
    // The extension's thumbnail and where it goes (empty without one); shared with the
    // watch list's entry.
    std::shared_ptr<const Picture> thumbnail;
    QRect thumbnailArea;
    // The default picture, shown by a user's card without thumbnail while it rings or talks
    // and by the own card; empty when not shown.
    QRect defaultPicture;
    // Where every card has its presence icon, drawn or not: the own card's status menu opens
    // there and the note centres on it.
    QRect presenceArea;
    CardIcon presenceIcon;
    CardIcon arrow;
    std::vector<CardText> texts;
    std::array<QRect, kAreaCount> tipAreas{};
    std::array<ShownString, kAreaCount> tipTexts{};
    QRect talkTimeArea;
    // The call-count line, set also where the card's type draws no count.
    QRect callCountArea;
    // Where a pointer resting opens the pop-up of the callers: the call-count line, and on a
    // queue's card its calls' lines down to it, so that the operator finds it.
    QRect queueArea;

    // The text of that line, or null when the card shows none.
    const CardText* Find(CardLine line) const;
};

CardLayout LayoutCard(const WatchedPhone& phone, const CardLook& look);
