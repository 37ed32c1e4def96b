#pragma once

#include <QRgb>
#include <QSize>
#include <cstdint>
#include <span>

// The console's pictures as recipes: for every picture id the windows load, what is drawn (a
// symbol of the icon font on a plate, or a drawing of its own such as the dial pad or a card
// frame), in which colours, at which size. Resources draws a recipe when the picture is first
// asked for, so the pictures stay sharp at any device pixel ratio.
namespace art {

// How a recipe is drawn.
enum class Kind : uint8_t {
    Button,         // a rounded plate in the action's colour carrying the symbol
    RoundButton,    // the same on a round plate
    Symbol,         // the symbol alone, in the colour
    Caption,        // a caption button: a white symbol on the dark caption band
    PaneItem,       // a hover-menu picture: the pane's symbol, on or off
    Presence,       // a presence status: the symbol's own outline, or a shape of its own
    PresenceStrip,  // the taskbar's three presence pictures side by side
    Handset,        // a call slot's handset
    Envelope,       // the voice-mail indicator: an envelope with a star
    Download,       // the voice-mail list's download icon, one step of its animation
    Arrow,          // a scroll-bar arrow: a plain triangle
    Grip,           // the grip mark under the watch view
    Bullet,         // the bullet of the wizard's lists
    CollapseStop,   // the collapse box at rest
    CollapseDown,   // the collapse box under the pointer
    Person,         // the default contact picture: a person's silhouette
    Logo,           // the program's logo
    DialPad,        // the keypad with its twelve keys and the close mark
    CardFrame,      // a card's outline and header band in one of the card colours
};

// Which look of a picture: the states the windows load as pictures of their own.
enum class Look : uint8_t {
    Normal,
    Hot,       // a caption button under the pointer
    Pressed,   // a caption button held down
    Disabled,  // a button that cannot act now
    Toggled,   // a button's pressed state: the action is under way or switched on
    On,        // a hover-menu pane that is open
    OnHover,
    Off,  // a hover-menu pane that is closed
    OffHover,
};

// The shapes of the presence pictures without the icon font; each status keeps its own outline
// so that it reads without its colour.
enum class Shape : uint8_t {
    None,
    Disc,
    Ring,
    Bar,
    Square,
    Diamond,
    Hexagon,
    Triangle,
    Clock,
};

struct Recipe {
    int id = 0;
    int width = 16;
    int height = 16;
    Kind kind = Kind::Symbol;
    Look look = Look::Normal;
    // A code point of the icon font; 0 for a picture without symbol.
    char32_t symbol = 0;
    // What stands in for the symbol when the icon font is missing: a short word or letters.
    const char* label = "";
    // The action's, status's or pane's colour.
    QRgb colour = 0;
    // Kind-specific: the presence shape, the arrow's direction (0 up, 1 down, 2 left, 3 right),
    // the animation step, the card colour index, the logo's disconnected look (1).
    int detail = 0;
    // Card frames: the card style (0 Style 1, 1 Style 2).
    int style = 0;

    QSize Size() const { return QSize(width, height); }
};

// Every recipe, ordered by id.
std::span<const Recipe> Recipes();
// The recipe of a picture id, or null.
const Recipe* Find(int id);

// The eighteen card colours (light, dark) by colour index, in the order of the colour menu.
struct CardColour {
    QRgb light;
    QRgb dark;
};
inline constexpr int kCardColourCount = 18;
CardColour CardColourAt(int index);

// The frame picture of a card style (0 or 1) and colour index (0 to 17); 0 outside.
int CardFrameId(int style, int colourIndex);
// The card's size, which its frame pictures cover.
inline constexpr QSize kCardSize{146, 106};

// The dial pad's keys as the pad lays them out: four rows of three, 39 x 28, and the close mark.
inline constexpr int kPadKeyWidth = 39;
inline constexpr int kPadKeyHeight = 28;
inline constexpr int kPadColumns[] = {11, 54, 97};
inline constexpr int kPadRows[] = {14, 46, 78, 110};

}  // namespace art
