/*
 * Finds the local address and first hop towards an IPv4 destination by asking the kernel for
 * routes, and runs a wait for route changes that another thread can end. The wait and the stop
 * share one eventfd and the state under mMutex: StopNotifyRtChange raises the eventfd and sets
 * mStopRequested, and NotifyRouteChange polls that eventfd beside a new route watch socket.
 * mInside counts the threads inside the wait, so the destructor can hold off closing the eventfd
 * until none is left.
 */
#include "socket/RouteHelper.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "socket/Netlink.h"
#include "socket/SocketErrors.h"

namespace {

// One read of an eventfd returns its whole counter and resets it to zero; the eventfd is
// non-blocking, so an empty counter fails with EAGAIN instead of blocking.
void DrainWakeUp(int event) {
    uint64_t count = 0;
    while (read(event, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

}  // namespace

RouteHelper::RouteHelper() : mEvent(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// mClosing is set before the stop, so a NotifyRouteChange entered later returns at once instead of
// starting a wait nobody would end. The eventfd closes only once mInside is 0, so no waiter is
// still polling it.
RouteHelper::~RouteHelper() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mClosing = true;
    }
    StopNotifyRtChange();
    std::unique_lock<std::mutex> lock(mMutex);
    mLeft.wait(lock, [this] { return mInside == 0; });
    if (mEvent >= 0) {
        close(mEvent);
    }
}

bool RouteHelper::GetOutInterface(unsigned long destination, unsigned long& localAddress,
                                  unsigned long& gateway) {
    gateway = 0;
    qvsock::NetlinkRoute netlink;
    qvsock::RouteRecord route;
    if (!netlink.GetRoute(static_cast<uint32_t>(destination), route)) {
        return false;
    }
    if (route.gateway != 0) {
        gateway = route.gateway;
        // The local address is the one on the gateway's own net.
        qvsock::RouteRecord towardsGateway;
        // When this lookup fails or names no source, the source of the first lookup stays.
        if (netlink.GetRoute(route.gateway, towardsGateway) &&
            towardsGateway.preferredSource != 0) {
            route.preferredSource = towardsGateway.preferredSource;
        }
    }
    localAddress = route.preferredSource;
    if (localAddress != 0) {
        return true;
    }
    // No source from the kernel: an address of the outgoing interface, preferring the last one
    // whose net holds the gateway.
    std::vector<qvsock::AddressRecord> addresses;
    if (!netlink.ReadAddresses(addresses)) {
        return false;
    }
    bool taken = false;
    for (const auto& address : addresses) {
        if (address.index != route.outIndex) {
            continue;
        }
        const uint32_t mask = qvsock::PrefixToMask(address.prefixLength);
        // The first address on the outgoing link is taken in any case. A later one replaces it
        // only when its net, under its own mask, equals the gateway's.
        if (!taken || (address.address & mask) == (static_cast<uint32_t>(gateway) & mask)) {
            localAddress = address.address;
            taken = true;
        }
    }
    return taken;
}

bool RouteHelper::NotifyRouteChange() {
    std::unique_lock<std::mutex> lock(mMutex);
    if (mEvent < 0) {
        return false;
    }
    if (mClosing) {
        return true;
    }
    if (mStopRequested && mInside == 0) {
        // Stopped before this wait began.
        mStopRequested = false;
        DrainWakeUp(mEvent);
        return true;
    }
    // mWaiting stays 1 after this call returns and drops only at the next StopNotifyRtChange. The
    // lock is released for the poll so that a stop can take it meanwhile.
    mWaiting = 1;
    ++mInside;
    lock.unlock();

    bool ok = true;
    bool woken = false;
    {
        // The watch is opened anew for each wait, so a change made before it opens is not seen by
        // this wait.
        qvsock::NetlinkRouteWatch watch;
        if (!watch.IsOpen()) {
            ok = false;
        }
        while (ok) {
            pollfd entries[2] = {{mEvent, POLLIN, 0}, {watch.Fd(), POLLIN, 0}};
            if (poll(entries, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                ok = false;
                break;
            }
            // The eventfd is not read here, so it stays readable for every waiter inside. Only a
            // woken waiter that leaves last drains it.
            if ((entries[0].revents & POLLIN) != 0) {
                woken = true;
                break;
            }
            // TakeChange returns false when what it read held no route change, and then the wait
            // goes on.
            if (entries[1].revents != 0 && watch.TakeChange()) {
                break;
            }
        }
    }

    lock.lock();
    --mInside;
    if (woken && mInside == 0) {
        mStopRequested = false;
        DrainWakeUp(mEvent);
    }
    mLeft.notify_all();
    return ok;
}

bool RouteHelper::StopNotifyRtChange() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mEvent < 0) {
        return false;
    }
    mStopRequested = true;
    mWaiting = 0;
    const uint64_t one = 1;
    while (write(mEvent, &one, sizeof one) < 0 && errno == EINTR) {
    }
    return true;
}

bool RouteHelper::IsWaiting() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mWaiting != 0;
}

std::string GetInterfacePeerAddress(std::string& /*interfaceName*/) {
    return {};
}
