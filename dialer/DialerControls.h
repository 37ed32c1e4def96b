#pragma once

#include <cstdint>
#include <map>
#include <string>

// The control ids of the phone-control pane.
namespace DialerId {
inline constexpr int kCall = 1042;
inline constexpr int kHangUp = 1043;
inline constexpr int kVoiceMailTransfer = 1044;
inline constexpr int kDialPad = 1050;
inline constexpr int kPark = 1053;
inline constexpr int kTransfer = 1054;
inline constexpr int kDnd = 1056;
inline constexpr int kAddressEdit = 1082;
inline constexpr int kAddressBox = 1085;
inline constexpr int kStatusLabel = 1097;
inline constexpr int kNumberLabel = 1098;
inline constexpr int kNameLabel = 1100;
inline constexpr int kConnection = 1102;
inline constexpr int kVoiceMailSlot = 1103;
inline constexpr int kDurationLabel = 1109;
}  // namespace DialerId

// What the pane's shared controls show, as the dialer's logic last set it. The pane applies it to
// its buttons, labels and address box; tests read it directly.
struct DialerControls {
    struct Button {
        bool disabled = true;
        bool toggled = false;  // the pressed-state picture
        bool visible = true;
        bool handCursor = false;
        std::string tip;
    };
    struct Label {
        bool visible = true;
        std::string text;
        uint32_t colour = 0x312107;  // 0x00BBGGRR: RGB(7, 33, 49)
    };
    // The box's text lives in the box itself (DialerHost).
    struct AddressBox {
        bool visible = false;
    };

    std::map<int, Button> buttons{
        {DialerId::kPark, {}},   {DialerId::kTransfer, {}},  {DialerId::kVoiceMailTransfer, {}},
        {DialerId::kDnd, {}},    {DialerId::kDialPad, {}},   {DialerId::kCall, {}},
        {DialerId::kHangUp, {}}, {DialerId::kConnection, {}}};
    // The dialer's logic fills in the status in the operator's language.
    Label status{true, {}};
    Label number{false, {}};
    Label name{false, {}};
    Label duration{false, {}};
    AddressBox address;
    // The slots' tool tips by tool id: slot id + 1 for a call slot, 7 for the voice-mail slot.
    std::map<int, std::string> tools;

    Button& At(int id) { return buttons[id]; }
    const Button& At(int id) const { return buttons.at(id); }
};
