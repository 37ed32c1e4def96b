#pragma once

#include "platform/Message.h"

// Control ids of the main frame's windows and of the windows that take part in drag and drop.
inline constexpr int kIdWatchView = 1035;
inline constexpr int kIdDialer = 1036;
inline constexpr int kIdContacts = 1038;
inline constexpr int kIdHistory = 1039;
inline constexpr int kIdMessenger = 1040;
inline constexpr int kIdVoiceMail = 1115;
inline constexpr int kIdFirstSplitter = 1110;  // the four splitters are 1110 to 1113
inline constexpr int kIdContactsTree = 1075;
inline constexpr int kIdCallHistoryList = 1090;
inline constexpr int kIdMessageList = 1093;
inline constexpr int kIdVoiceMailList = 1113;

// Messages from the panes, the hover menu and the splitters to the main frame.
inline constexpr MessageCode WM_MF_PANE_ACTIVATED = WM_APP + 0x2A;
inline constexpr MessageCode WM_MF_HOVER_MENU_LEAVE = WM_APP + 0x2B;
inline constexpr MessageCode WM_DOCK_DRAG_END = WM_APP + 0x2E;
inline constexpr MessageCode WM_MF_RELAYOUT = WM_APP + 0x31;

class QWidget;

// The control id a window was given (property "controlId"); 0 for none.
int ControlIdOf(const QWidget* window);
void SetControlId(QWidget* window, int id);
