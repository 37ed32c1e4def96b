#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "socket/QvsockExport.h"

// Asks the system for the way out towards a destination, and lets one thread wait for a change of
// the IPv4 routing table while another can wake it.
//
// Used from two threads: NotifyRouteChange on the waiting thread, StopNotifyRtChange (and the
// destructor) on another. A stop asked for before the waiter has started waiting still ends its
// wait, and the destructor returns only after a waiter has left NotifyRouteChange.
class QVSOCK_EXPORT RouteHelper {
public:
    RouteHelper();
    virtual ~RouteHelper();
    RouteHelper(const RouteHelper&) = delete;
    RouteHelper& operator=(const RouteHelper&) = delete;

    // localAddress: the local address used towards destination; gateway: the first hop, 0 when
    // destination is on an attached subnet. All in network order.
    static bool GetOutInterface(unsigned long destination, unsigned long& localAddress,
                                unsigned long& gateway);

    // Blocks until the IPv4 routing table changes or StopNotifyRtChange is called; true then.
    // False when the wait cannot be set up.
    bool NotifyRouteChange();
    // Ends the current wait, or the next one when no thread waits yet. True unless the wake-up
    // could not be created.
    bool StopNotifyRtChange();
    // From the start of a wait until the next StopNotifyRtChange.
    bool IsWaiting() const;

private:
    int mEvent = -1;  // eventfd that wakes the waiter; made with the object
    int mWaiting = 0;
    bool mStopRequested = false;
    bool mClosing = false;
    int mInside = 0;  // threads inside NotifyRouteChange
    mutable std::mutex mMutex;
    std::condition_variable mLeft;
};

// Kept for callers of the library; there is nothing to report here.
QVSOCK_EXPORT std::string GetInterfacePeerAddress(std::string& interfaceName);
