/*
 * Keeps a mutex-guarded list of the links that workers hold open, and cancels them all at once.
 * Scope ties a link's registration to a block.
 */
#include "callcontrol/WorkerLinks.h"

#include <algorithm>

#include "link/ExtCCManager.h"

void WorkerLinks::Add(ExtCCManager& client) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A client added after CancelAll is cancelled at once and never listed, so its later Remove
    // finds nothing to take out.
    if (cancelled_) {
        client.Cancel();
        return;
    }
    clients_.push_back(&client);
}

void WorkerLinks::Remove(ExtCCManager& client) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Every entry holding this pointer is erased; a pointer that is not listed is no error.
    clients_.erase(std::remove(clients_.begin(), clients_.end(), &client), clients_.end());
}

void WorkerLinks::CancelAll() {
    // Under the lock: a client is never removed, and so never destroyed, while it is cancelled.
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    for (ExtCCManager* client : clients_) {
        client->Cancel();
    }
}

WorkerLinks::Scope::Scope(WorkerLinks* links, ExtCCManager& client)
    : links_(links), client_(client) {
    // A null links makes the Scope do nothing, in both the constructor and the destructor.
    if (links_ != nullptr) {
        links_->Add(client_);
    }
}

WorkerLinks::Scope::~Scope() {
    if (links_ != nullptr) {
        links_->Remove(client_);
    }
}
