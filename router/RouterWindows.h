#pragma once

#include <cstdint>
#include <string>

#include "router/NumberMode.h"

class RoutedDialer;
struct WatchedPhone;

// What the main frame's router asks of the frame's windows: its panes by control id, the
// layout's pane flags, the card view and the main window itself. GUI thread.
class RouterWindows {
public:
    virtual ~RouterWindows() = default;

    // The phone-control pane; null when the program has none that takes requests.
    virtual RoutedDialer* RoutingDialer() = 0;
    // A pane by control id exists and shows.
    virtual bool IsPaneVisible(int controlId) const = 0;
    // The control id of the pane last switched inactive; 0 when there is none.
    virtual int LastActivePaneId() const = 0;
    // Hands a number to a pane (by control id) to show it, in the pane's mode (CConsoleWndBase's
    // SetPhoneNumber).
    virtual void SetPaneNumber(int controlId, const std::string& number, NumberMode mode) = 0;

    virtual int CountPanesOn() const = 0;
    virtual bool IsPaneOn(int kind) const = 0;
    virtual bool IsPaneActive(int kind) const = 0;
    virtual void ShowPane(int kind, bool open) = 0;
    virtual void ActivatePane(int kind) = 0;
    // Tells the operator that the pane of kind stays closed because four panes are open.
    virtual void TellPanesAreFull(int kind) = 0;
    // Tells the operator that the messenger stays closed because four panes are open, and reads
    // out the last message that arrived, which the last-message key was pressed for.
    virtual void TellPanesAreFullWithLastMessage() = 0;
    // Brings the main window forward: back from the tray or from the minimized state, else
    // activated and raised.
    virtual void BringForward() = 0;
    // Passes an incoming-message alert's request on to the messenger pane, later, from the loop.
    virtual void PostToMessenger(uint64_t messageId, int64_t lParam) = 0;

    virtual void RefreshCard(WatchedPhone& phone) = 0;
    // Tells the operator what became of the status text he entered: sent to the exchange, or
    // not sent for want of a connection.
    virtual void TellStatusText(const std::string& text, bool sent) = 0;
    // Tells the operator that the number was not called, nor put in a pane: it holds characters
    // that no one dials, so what would be dialled is not what he read.
    virtual void TellNumberNotDialable(const std::string& number) = 0;
    // Tells the operator that the number from outside was not called, nor put in the phone pane:
    // the pane would run her service of that name with it (an empty name: a service code of no
    // key of hers). Her own service codes run only when she dials them herself.
    virtual void TellNumberIsServiceCode(const std::string& number, const std::string& service) = 0;
    // failure: why the download failed, as the operator reads it.
    virtual void OnVoiceMailDownloaded(int64_t messageId, bool succeeded,
                                       const std::string& failure) = 0;
};
