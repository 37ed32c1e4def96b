/*
 * Builds the table of picture recipes once and answers lookups by picture id. Helper functions
 * push recipes group by group through R, AddPane and AddButton, and Build sorts the whole vector
 * by id, which Find's binary search relies on. The card colours and the frame ids are two tables
 * indexed by the same colour index, read while building the card frames and through CardColourAt
 * and CardFrameId.
 */
#include "resources/ArtTable.h"

#include <algorithm>
#include <vector>

namespace art {

namespace {

// Symbols of the icon font (Material Icons code points).
namespace sym {
constexpr char32_t kCall = 0xe0b0;
constexpr char32_t kCallEnd = 0xe0b1;
constexpr char32_t kCallMade = 0xe0b2;
constexpr char32_t kCallMissed = 0xe0b4;
constexpr char32_t kCallReceived = 0xe0b5;
constexpr char32_t kChat = 0xe0b7;
constexpr char32_t kContacts = 0xe0ba;
constexpr char32_t kDialpad = 0xe0bc;
constexpr char32_t kPhone = 0xe0cd;
constexpr char32_t kVoicemail = 0xe0d9;
constexpr char32_t kPlay = 0xe037;
constexpr char32_t kStop = 0xe047;
constexpr char32_t kMail = 0xe158;
constexpr char32_t kSend = 0xe163;
constexpr char32_t kInbox = 0xe168;
constexpr char32_t kVerticalAlignBottom = 0xe258;
constexpr char32_t kDownload = 0xe2c4;
constexpr char32_t kHeadsetMic = 0xe311;
constexpr char32_t kCropSquare = 0xe3c6;
constexpr char32_t kFilterNone = 0xe3e0;
constexpr char32_t kParking = 0xe54f;
constexpr char32_t kRestaurant = 0xe56c;
constexpr char32_t kChevronLeft = 0xe5cb;
constexpr char32_t kChevronRight = 0xe5cc;
constexpr char32_t kClose = 0xe5cd;
constexpr char32_t kPhoneForwarded = 0xe61c;
constexpr char32_t kPhoneInTalk = 0xe61d;
constexpr char32_t kSms = 0xe625;
constexpr char32_t kDoNotDisturb = 0xe644;
constexpr char32_t kStar = 0xe838;
constexpr char32_t kCheckCircle = 0xe86c;
constexpr char32_t kDelete = 0xe872;
constexpr char32_t kHighlightOff = 0xe888;
constexpr char32_t kHistory = 0xe889;
constexpr char32_t kList = 0xe896;
constexpr char32_t kPower = 0xe8ac;
constexpr char32_t kSearch = 0xe8b6;
constexpr char32_t kMinimize = 0xe931;
constexpr char32_t kFax = 0xead8;
constexpr char32_t kBeach = 0xeb3e;
constexpr char32_t kClockFilled = 0xefd6;
constexpr char32_t kGroups = 0xf233;
}  // namespace sym

// The colours of the actions, panes and statuses.
namespace ink {
constexpr QRgb kCall = qRgb(46, 160, 67);
constexpr QRgb kHangUp = qRgb(211, 47, 47);
constexpr QRgb kPark = qRgb(21, 101, 192);
constexpr QRgb kTransfer = qRgb(0, 131, 143);
constexpr QRgb kVoiceMail = qRgb(106, 27, 154);
constexpr QRgb kDnd = qRgb(230, 81, 0);
constexpr QRgb kDialPad = qRgb(55, 71, 79);
constexpr QRgb kOffline = qRgb(117, 125, 135);
constexpr QRgb kConsole = qRgb(43, 129, 95);
constexpr QRgb kSlotInUse = qRgb(30, 136, 229);
constexpr QRgb kSlotActive = qRgb(142, 36, 170);
constexpr QRgb kSlotFree = qRgb(150, 156, 164);
constexpr QRgb kSpeedDial = qRgb(239, 108, 0);
constexpr QRgb kContacts = qRgb(25, 118, 210);
constexpr QRgb kHistory = qRgb(0, 121, 107);
constexpr QRgb kMessages = qRgb(56, 142, 60);
constexpr QRgb kSms = qRgb(0, 131, 143);
constexpr QRgb kPhone = qRgb(48, 63, 159);
constexpr QRgb kIncoming = qRgb(46, 125, 50);
constexpr QRgb kMissed = qRgb(198, 40, 40);
constexpr QRgb kOutgoing = qRgb(21, 101, 192);
constexpr QRgb kNeutral = qRgb(69, 90, 100);
constexpr QRgb kOnline = qRgb(67, 160, 71);
constexpr QRgb kAway = qRgb(242, 153, 0);
constexpr QRgb kBusy = qRgb(216, 67, 21);
constexpr QRgb kMeeting = qRgb(123, 31, 162);
constexpr QRgb kLunch = qRgb(239, 108, 0);
constexpr QRgb kVacation = qRgb(2, 136, 209);
constexpr QRgb kCaption = qRgb(255, 255, 255);
constexpr QRgb kCaptionClose = qRgb(232, 17, 35);
constexpr QRgb kScroll = qRgb(13, 46, 66);
constexpr QRgb kCollapse = qRgb(255, 255, 255);
constexpr QRgb kGrip = qRgb(190, 205, 226);
constexpr QRgb kBullet = qRgb(43, 129, 95);
constexpr QRgb kPerson = qRgb(120, 144, 156);
constexpr QRgb kEnvelope = qRgb(230, 81, 0);
}  // namespace ink

// Fills a recipe field by field; fields it does not take, such as style, keep the Recipe's own
// defaults until a caller sets them, as AddCardFrames does.
Recipe R(int id, int w, int h, Kind kind, Look look, char32_t symbol, const char* label,
         QRgb colour, int detail = 0) {
    Recipe r;
    r.id = id;
    r.width = w;
    r.height = h;
    r.kind = kind;
    r.look = look;
    r.symbol = symbol;
    r.label = label;
    r.colour = colour;
    r.detail = detail;
    return r;
}

// A pane's four hover-menu pictures and its title icon.
void AddPane(std::vector<Recipe>& t, int on, int onHover, int off, int offHover, int title,
             char32_t symbol, const char* label, const char* letter, QRgb colour) {
    // The four looks of one 46-pixel item share symbol, label and colour; only the look differs.
    t.push_back(R(on, 46, 46, Kind::PaneItem, Look::On, symbol, label, colour));
    t.push_back(R(onHover, 46, 46, Kind::PaneItem, Look::OnHover, symbol, label, colour));
    t.push_back(R(off, 46, 46, Kind::PaneItem, Look::Off, symbol, label, colour));
    t.push_back(R(offHover, 46, 46, Kind::PaneItem, Look::OffHover, symbol, label, colour));
    // A zero id means no title icon; the title icon takes the one-letter label instead of the
    // pane's label.
    if (title != 0) {
        t.push_back(R(title, 16, 16, Kind::Symbol, Look::Normal, symbol, letter, colour));
    }
}

// A picture button with its disabled and (optionally) pressed-state pictures.
void AddButton(std::vector<Recipe>& t, int w, int h, int normal, int disabled, int toggled,
               char32_t symbol, const char* label, QRgb colour, Kind kind = Kind::Button) {
    t.push_back(R(normal, w, h, kind, Look::Normal, symbol, label, colour));
    // A zero id leaves out that state, so the button gets only the pictures whose ids are given.
    if (disabled != 0) {
        t.push_back(R(disabled, w, h, kind, Look::Disabled, symbol, label, colour));
    }
    if (toggled != 0) {
        t.push_back(R(toggled, w, h, kind, Look::Toggled, symbol, label, colour));
    }
}

// The frame pictures of the two card styles, by colour index 0 to 17.
constexpr int kFrameIds[2][kCardColourCount] = {
    {624, 618, 621, 623, 617, 622, 627, 634, 620, 619, 632, 628, 629, 633, 626, 631, 630, 625},
    {665, 650, 653, 664, 649, 654, 658, 663, 652, 651, 661, 666, 659, 662, 657, 656, 660, 655},
};

// Each entry pairs a light and a dark colour: CardFrame paints the dark one under the header text
// and along the edge, and the light one at the tab's ends. The order must match the columns of
// kFrameIds, since both are read with the same colour index.
constexpr CardColour kCardColours[kCardColourCount] = {
    {qRgb(149, 188, 149), qRgb(72, 124, 72)}, {qRgb(165, 137, 122), qRgb(84, 40, 20)},
    {qRgb(242, 94, 90), qRgb(178, 19, 11)},   {qRgb(181, 179, 183), qRgb(122, 114, 128)},
    {qRgb(198, 112, 19), qRgb(255, 186, 28)}, {qRgb(232, 213, 135), qRgb(175, 160, 99)},
    {qRgb(56, 81, 150), qRgb(11, 42, 130)},   {qRgb(239, 203, 89), qRgb(242, 211, 124)},
    {qRgb(99, 127, 127), qRgb(15, 62, 66)},   {qRgb(114, 123, 158), qRgb(49, 61, 101)},
    {qRgb(116, 131, 178), qRgb(56, 80, 155)}, {qRgb(229, 173, 152), qRgb(255, 128, 64)},
    {qRgb(211, 148, 148), qRgb(193, 68, 95)}, {qRgb(143, 126, 165), qRgb(49, 0, 98)},
    {qRgb(206, 147, 147), qRgb(128, 0, 64)},  {qRgb(173, 89, 153), qRgb(170, 39, 133)},
    {qRgb(182, 156, 191), qRgb(98, 82, 119)}, {qRgb(127, 191, 148), qRgb(48, 158, 84)},
};

// Short names for the recipes' kinds and looks.
using K = Kind;
using L = Look;

// The program's logo: caption, window and About box, tray, its disconnected look, wizard.
void AddLogos(std::vector<Recipe>& t) {
    // All logos share symbol, fallback letter and colour; only the size and the detail change, and
    // detail 1 on 616 selects the disconnected plate with its badge.
    t.push_back(R(128, 32, 32, K::Logo, L::Normal, sym::kHeadsetMic, "H", ink::kConsole));
    t.push_back(R(463, 16, 16, K::Logo, L::Normal, sym::kHeadsetMic, "H", ink::kConsole));
    t.push_back(R(613, 22, 22, K::Logo, L::Normal, sym::kHeadsetMic, "H", ink::kConsole));
    t.push_back(R(616, 16, 16, K::Logo, L::Normal, sym::kHeadsetMic, "H", ink::kConsole, 1));
    t.push_back(R(694, 49, 49, K::Logo, L::Normal, sym::kHeadsetMic, "H", ink::kConsole));
}

// The hover menu: one picture per pane and state; the pane titles' icons.
void AddHoverMenu(std::vector<Recipe>& t) {
    // Arguments follow AddPane's order: on, on-hover, off, off-hover and title ids.
    AddPane(t, 521, 677, 520, 684, 532, sym::kStar, "Speed", "S", ink::kSpeedDial);
    AddPane(t, 490, 672, 489, 671, 527, sym::kContacts, "Cont", "C", ink::kContacts);
    AddPane(t, 492, 683, 491, 682, 528, sym::kHistory, "Hist", "H", ink::kHistory);
    AddPane(t, 523, 679, 522, 678, 533, sym::kVoicemail, "VM", "V", ink::kVoiceMail);
    AddPane(t, 494, 681, 493, 680, 529, sym::kChat, "IM", "I", ink::kMessages);
    AddPane(t, 519, 676, 518, 675, 531, sym::kSms, "SMS", "M", ink::kSms);
    AddPane(t, 517, 674, 516, 673, 530, sym::kPhone, "Phone", "P", ink::kPhone);
    // The two chevrons are round 20×24 buttons, whose circle is the shorter side less one, 19
    // pixels.
    t.push_back(R(495, 20, 24, K::RoundButton, L::Normal, sym::kChevronLeft, "<", ink::kNeutral));
    t.push_back(R(496, 20, 24, K::RoundButton, L::Normal, sym::kChevronRight, ">", ink::kNeutral));
}

// The phone-control pane's buttons: normal, disabled and pressed-state pictures.
void AddPhonePane(std::vector<Recipe>& t) {
    // The three ids are normal, disabled and pressed, with zero skipping the pressed picture: call
    // and hang-up have no pressed look, while transfer, voice mail and DND do.
    AddButton(t, 32, 33, 506, 592, 0, sym::kCall, "Call", ink::kCall);
    AddButton(t, 32, 33, 502, 591, 0, sym::kCallEnd, "End", ink::kHangUp);
    AddButton(t, 49, 30, 507, 587, 0, sym::kParking, "Park", ink::kPark);
    AddButton(t, 49, 30, 510, 590, 599, sym::kPhoneForwarded, "Xfer", ink::kTransfer);
    AddButton(t, 49, 30, 500, 583, 596, sym::kVoicemail, "VM", ink::kVoiceMail);
    AddButton(t, 49, 30, 501, 584, 606, sym::kDoNotDisturb, "DND", ink::kDnd);
    // The dial-pad button of the phone pane and the messenger; 593 is its greyed look.
    AddButton(t, 34, 32, 505, 593, 0, sym::kDialpad, "123", ink::kDialPad);
    // The connection button: disconnected, and connected as its pressed state. It sits at the
    // end of the status line, so it stays within the 15 pixels the line leaves free.
    t.push_back(R(513, 14, 14, K::RoundButton, L::Normal, sym::kPower, "Off", ink::kOffline));
    // Both connection pictures are normal round buttons of side 14, so Button draws them on a
    // light plate with the symbol in their own colour, the offline colour for one and the call
    // colour for the other.
    t.push_back(R(515, 14, 14, K::RoundButton, L::Normal, sym::kPower, "On", ink::kCall));
    // The call slots: free, in use, active; the waiting voice mail. The slots stand on the
    // frame's bottom below the call's duration, six of them left of the envelope: at most 23
    // pixels high and 28 wide.
    t.push_back(R(600, 26, 22, K::Handset, L::Off, sym::kCall, "-", ink::kSlotFree));
    // The in-use slot's Look::On falls to Handset's default branch; only Off and OnHover have
    // branches of their own.
    t.push_back(R(594, 26, 22, K::Handset, L::On, sym::kCall, "L", ink::kSlotInUse));
    t.push_back(R(687, 26, 22, K::Handset, L::OnHover, sym::kPhoneInTalk, "A", ink::kSlotActive));
    // The recipe is wider than the envelope's body, since Envelope keeps the right 5 pixels for
    // the new-mail star.
    t.push_back(R(512, 24, 20, K::Envelope, L::Normal, sym::kMail, "VM", ink::kEnvelope));
}

// The contacts search, the messenger's send button and its pressed look.
void AddPaneButtons(std::vector<Recipe>& t) {
    // Find and Send have no disabled picture; Send's pressed picture is 670.
    AddButton(t, 49, 32, 525, 0, 0, sym::kSearch, "Find", ink::kContacts);
    AddButton(t, 53, 28, 526, 0, 670, sym::kSend, "Send", ink::kConsole);

    // The history pane's filters and their pressed state.
    AddButton(t, 16, 16, 534, 0, 601, sym::kList, "All", ink::kNeutral);
    // When normal, the 16-pixel filters get the light plate and a 12-pixel symbol; when pressed,
    // the darker plate without the rim, which Button keeps for sides above 16.
    AddButton(t, 16, 16, 535, 0, 602, sym::kCallReceived, "In", ink::kIncoming);
    AddButton(t, 16, 16, 536, 0, 603, sym::kCallMissed, "M", ink::kMissed);
    AddButton(t, 16, 16, 537, 0, 604, sym::kCallMade, "Out", ink::kOutgoing);
}

// The lists: kinds of call (also the cards' direction arrows), messages, voice mail.
void AddListSymbols(std::vector<Recipe>& t) {
    // Each is a bare glyph at 16 pixels in its colour, or its label when the font is missing.
    t.push_back(R(565, 16, 16, K::Symbol, L::Normal, sym::kCallReceived, "In", ink::kIncoming));
    t.push_back(R(566, 16, 16, K::Symbol, L::Normal, sym::kCallMissed, "M", ink::kMissed));
    t.push_back(R(567, 16, 16, K::Symbol, L::Normal, sym::kCallMade, "Out", ink::kOutgoing));
    t.push_back(R(571, 16, 16, K::Symbol, L::Normal, sym::kInbox, "Rcv", ink::kIncoming));
    t.push_back(R(572, 16, 16, K::Symbol, L::Normal, sym::kSend, "Sent", ink::kOutgoing));
    t.push_back(R(637, 16, 16, K::Symbol, L::Normal, sym::kPlay, "Play", ink::kIncoming));
    t.push_back(R(638, 16, 16, K::Symbol, L::Normal, sym::kStop, "Stop", ink::kMissed));
    t.push_back(R(639, 16, 16, K::Symbol, L::Normal, sym::kDelete, "Del", ink::kNeutral));
    t.push_back(R(685, 16, 16, K::Symbol, L::Normal, sym::kFax, "Fax", ink::kNeutral));
    // The detail carries progress, 0 a third, 1 two thirds and 2 finished; the ids are not in
    // progress order.
    t.push_back(R(696, 16, 16, K::Download, L::Normal, sym::kDownload, "DL", ink::kOutgoing, 0));
    t.push_back(R(697, 16, 16, K::Download, L::Normal, sym::kDownload, "DL", ink::kOutgoing, 1));
    t.push_back(R(695, 16, 16, K::Download, L::Normal, sym::kDownload, "DL", ink::kOutgoing, 2));
}

// The presence statuses of the cards, each with a shape of its own.
void AddPresence(std::vector<Recipe>& t) {
    // Each status carries its fallback shape in detail, cast from Shape and cast back by
    // PresenceShape; the symbol is drawn instead whenever the font is available.
    t.push_back(R(561, 16, 16, K::Presence, L::Normal, sym::kCheckCircle, "On", ink::kOnline,
                  static_cast<int>(Shape::Disc)));
    t.push_back(R(560, 16, 16, K::Presence, L::Normal, sym::kHighlightOff, "Off", ink::kOffline,
                  static_cast<int>(Shape::Ring)));
    t.push_back(R(573, 16, 16, K::Presence, L::Normal, sym::kDoNotDisturb, "DND", ink::kHangUp,
                  static_cast<int>(Shape::Bar)));
    t.push_back(R(644, 16, 16, K::Presence, L::Normal, sym::kClockFilled, "A", ink::kAway,
                  static_cast<int>(Shape::Clock)));
    t.push_back(R(647, 16, 16, K::Presence, L::Normal, sym::kPhoneInTalk, "B", ink::kBusy,
                  static_cast<int>(Shape::Square)));
    t.push_back(R(646, 16, 16, K::Presence, L::Normal, sym::kGroups, "M", ink::kMeeting,
                  static_cast<int>(Shape::Hexagon)));
    t.push_back(R(645, 16, 16, K::Presence, L::Normal, sym::kRestaurant, "L", ink::kLunch,
                  static_cast<int>(Shape::Triangle)));
    t.push_back(R(648, 16, 16, K::Presence, L::Normal, sym::kBeach, "V", ink::kVacation,
                  static_cast<int>(Shape::Diamond)));
    // The strip's symbol, label and colour are unused: PresenceStrip draws recipes 561, 644 and
    // 573 side by side in its 48×16 picture.
    t.push_back(R(615, 48, 16, K::PresenceStrip, L::Normal, 0, "", 0));
}

// The caption buttons: close, maximize, minimize, hide in the tray; restore.
void AddCaptionButtons(std::vector<Recipe>& t) {
    const struct {
        int ids[3];
        char32_t symbol;
        const char* label;
        QRgb hot;
    } captions[] = {
        {{546, 547, 548}, sym::kClose, "x", ink::kCaptionClose},
        {{549, 550, 551}, sym::kCropSquare, "[ ]", ink::kCaption},
        {{552, 553, 554}, sym::kMinimize, "_", ink::kCaption},
        {{555, 556, 557}, sym::kVerticalAlignBottom, "v", ink::kCaption},
        {{568, 569, 570}, sym::kFilterNone, "[]", ink::kCaption},
    };
    // Each caption yields three 20-pixel pictures, normal, hot and pressed, in the order of its
    // ids. Only close has a colour other than white, which is how Caption tells it apart.
    for (const auto& c : captions) {
        t.push_back(R(c.ids[0], 20, 20, K::Caption, L::Normal, c.symbol, c.label, c.hot));
        t.push_back(R(c.ids[1], 20, 20, K::Caption, L::Hot, c.symbol, c.label, c.hot));
        t.push_back(R(c.ids[2], 20, 20, K::Caption, L::Pressed, c.symbol, c.label, c.hot));
    }
}

// Small marks: scroll-bar arrows, the panes' collapse box, the grip, the wizard's bullet.
void AddMarks(std::vector<Recipe>& t) {
    // The detail picks the direction, 0 up, 1 down, 2 left and 3 right; the vertical arrows are
    // 12×8 and the horizontal ones 8×12.
    t.push_back(R(543, 12, 8, K::Arrow, L::Normal, 0, "", ink::kScroll, 0));
    t.push_back(R(542, 12, 8, K::Arrow, L::Normal, 0, "", ink::kScroll, 1));
    t.push_back(R(545, 8, 12, K::Arrow, L::Normal, 0, "", ink::kScroll, 2));
    t.push_back(R(544, 8, 12, K::Arrow, L::Normal, 0, "", ink::kScroll, 3));
    // CollapseStop and Grip place their shapes at fixed coordinates, so these sizes and the
    // drawings must change together.
    t.push_back(R(641, 7, 8, K::CollapseStop, L::Normal, 0, "", ink::kCollapse));
    t.push_back(R(642, 11, 12, K::CollapseDown, L::Normal, 0, "", ink::kCollapse));
    t.push_back(R(689, 7, 6, K::Grip, L::Normal, 0, "", ink::kGrip));
    t.push_back(R(691, 8, 8, K::Bullet, L::Normal, 0, "", ink::kBullet));
}

// The default pictures of contacts (the contacts list) and of cards, and the dial pad's face.
void AddPictures(std::vector<Recipe>& t) {
    t.push_back(R(540, 32, 32, K::Person, L::Normal, 0, "", ink::kPerson));
    t.push_back(R(643, 16, 16, K::Person, L::Normal, 0, "", ink::kPerson));
    // The pad's keys follow kPadRows and kPadColumns and its close mark sits at fixed coordinates
    // near x = 135, so the 144×159 size is tied to them.
    t.push_back(R(538, 144, 159, K::DialPad, L::Normal, 0, "", ink::kDialPad));
}

// The frames of the cards: both styles in every colour.
void AddCardFrames(std::vector<Recipe>& t) {
    for (int style = 0; style < 2; ++style) {
        for (int index = 0; index < kCardColourCount; ++index) {
            // The recipe's colour is the dark colour of its index, while detail holds the index
            // itself, which CardFrame reads through CardColourAt; one frame is added per style and
            // colour.
            Recipe frame = R(kFrameIds[style][index], kCardSize.width(), kCardSize.height(),
                             K::CardFrame, L::Normal, 0, "", kCardColours[index].dark, index);
            // Style is not among R's parameters, so it is set afterwards.
            frame.style = style;
            t.push_back(frame);
        }
    }
}

std::vector<Recipe> Build() {
    std::vector<Recipe> t;
    AddLogos(t);
    AddHoverMenu(t);
    AddPhonePane(t);
    AddPaneButtons(t);
    AddListSymbols(t);
    AddPresence(t);
    AddCaptionButtons(t);
    AddMarks(t);
    AddPictures(t);
    AddCardFrames(t);
    // The groups can be added in any order; sorting by id is what lets Find use binary search.
    std::sort(t.begin(), t.end(), [](const Recipe& a, const Recipe& b) { return a.id < b.id; });
    return t;
}

const std::vector<Recipe>& Table() {
    // Built on the first call and kept for the program's life; C++ initializes a function-local
    // static once, even when several threads call at the same time.
    static const std::vector<Recipe> table = Build();
    return table;
}

}  // namespace

std::span<const Recipe> Recipes() {
    // The span views the sorted static table, so it stays valid and is ordered by id.
    return Table();
}

const Recipe* Find(int id) {
    const std::vector<Recipe>& table = Table();
    // lower_bound finds the first recipe whose id is not below the wanted one, which counts only
    // if its id matches. No recipe added here has id 0, so Find(0) gives null, while Find(561)
    // gives the online status.
    auto it = std::lower_bound(table.begin(), table.end(), id,
                               [](const Recipe& r, int wanted) { return r.id < wanted; });
    return it != table.end() && it->id == id ? &*it : nullptr;
}

CardColour CardColourAt(int index) {
    // An index outside the table reads as the first pair instead of failing: CardColourAt(-1)
    // gives the colours of index 0.
    return index >= 0 && index < kCardColourCount ? kCardColours[index] : kCardColours[0];
}

int CardFrameId(int style, int colourIndex) {
    // An out-of-range style or colour gives 0, an id no recipe has; CardFrameId(1, 0) is 665 and
    // CardFrameId(0, 0) is 624.
    if (style < 0 || style > 1 || colourIndex < 0 || colourIndex >= kCardColourCount) {
        return 0;
    }
    return kFrameIds[style][colourIndex];
}

}  // namespace art
