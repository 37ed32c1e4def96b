/*
 * Each entry draws a new serial when it is built; Release resets its method and both files but
 * leaves the waiter, the length and the flags.
 */
#include "link/QueueEntry.h"

#include "base/Utility.h"

QueueEntry::QueueEntry(std::unique_ptr<XmlRpcMethod> message,
                       std::shared_ptr<RequestWaiter> requestWaiter)
    : waiter(std::move(requestWaiter)),
      method(std::move(message)),
      serial(Utility::GenerateUniqueNumber()) {}

void QueueEntry::Release() {
    method.reset();
    uploadFile.reset();
    downloadFile.reset();
}
