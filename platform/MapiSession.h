#pragma once

#include <cstdint>
#include <memory>

#include "platform/CMAPIFolder.h"

// One extended MAPI log-on of a thread: MAPI started (and COM for the thread), the default
// profile logged on, the default message store opened. Made and used on one thread only.
class MapiSession {
public:
    virtual ~MapiSession() = default;

    // Starts COM for the thread (multithreaded) and MAPI with multithreaded notifications.
    virtual bool Initialize() = 0;
    // The MAPI error code of the last failure.
    virtual uint32_t LastErrorCode() const = 0;
    // A new log-on to the default profile without a dialog.
    virtual bool Login() = 0;
    // Opens the store marked as the default store.
    virtual bool OpenMessageStore(uint32_t flags) = 0;
    // The number of message stores of the profile; -1 when it cannot be read.
    virtual int GetMessageStoreCount() = 0;
    // The folder named by the store's PR_IPM_SUBTREE_ENTRYID; none on failure.
    virtual std::unique_ptr<CMAPIFolder> OpenRootFolder() = 0;
    virtual void Logout() = 0;
    // Stops MAPI and COM as Initialize started them.
    virtual void Uninitialize() = 0;
};
