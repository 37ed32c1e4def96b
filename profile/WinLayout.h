#pragma once

#include <array>

#include "profile/PaneLayout.h"
#include "store/Rect.h"

// Where the console's windows were: the main window, the watch window and the eight docked panes.
// The profile keeps one, loads it from table settings of config.db and saves it there at exit;
// the application and the main frame read and change it on the GUI thread.
struct WinLayout {
    static constexpr int kPaneCount = 8;
    enum Pane : int {
        kSpeedDialPane = 0,
        kLdapPane = 1,
        kHistoryPane = 2,
        kContactsPane = 3,
        kVoicemailPane = 4,
        kMessengerPane = 5,
        kSmsPane = 6,
        kDialerPane = 7,
    };
    // The show states: 1 maximized, anything else shown normally, which a layout is until one
    // is loaded or set.
    static constexpr int kShowNormal = 0;
    static constexpr int kShowMaximized = 1;

    Rect mainRect;
    Rect watchRect;
    std::array<PaneLayout, kPaneCount> panes;
    int showState = kShowNormal;

    // Main window at (50, 100)-(850, 700), no watch window stored, only the dialer pane open and
    // active at site 0. The show state is left as it is.
    void SetDefaults();

    // Pane operations take a pane number 0 to 7; any other number changes nothing and reads as a
    // closed, inactive pane at no site.
    void SetPaneActive(int pane, int value);
    void SetPaneOn(int pane, int value);
    int IsPaneActive(int pane) const;
    int IsPaneOn(int pane) const;
    // 1 with the pane's rectangle in rect; 0 for a pane number out of range.
    int GetPaneRect(int pane, Rect& rect) const;
    void SetPaneRect(int pane, int left, int top, int right, int bottom);
    void SetPaneRect(int pane, const Rect& rect);
    void SetPaneSite(int pane, int site);
    int GetPaneSite(int pane) const;
    // The first pane, in pane order, at the site; kPaneCount when none is.
    int FindPaneAtSite(int site) const;
    int CountPanesOn() const;

    // The key stem of a pane in table settings ("SpeedDialWnd" ... "DialerWnd").
    static const char* PaneStem(int pane);

    // What a stored layout may hold: a site some pane can dock at (or -1 for none), and a
    // rectangle whose corner and size lie within what a screen can address. Anything else is
    // not taken when the layout is loaded.
    static constexpr int kMaxCoordinate = 32767;
    static bool IsStorableSite(int site) { return site >= -1 && site < kPaneCount; }
    static bool IsStorableRect(const Rect& rect);
};
