#pragma once

#include <mutex>
#include <vector>

class ExtCCManager;

// The links that workers hold open on connections of their own, so that their owner's end can
// wake every wait of theirs at once (ExtCCManager::Cancel) instead of waiting them out.
//
// Threads: any. A worker adds its client before it signs in and removes it before the client
// is destroyed; CancelAll never waits for a worker.
class WorkerLinks {
public:
    // Registers the client; once CancelAll has run, the client is cancelled instead.
    void Add(ExtCCManager& client);
    void Remove(ExtCCManager& client);
    // Cancels every registered client and every one added from now on.
    void CancelAll();

    // Keeps a client registered for the scope: removed before the client goes.
    class Scope {
    public:
        Scope(WorkerLinks* links, ExtCCManager& client);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        WorkerLinks* links_;
        ExtCCManager& client_;
    };

private:
    std::mutex mutex_;
    std::vector<ExtCCManager*> clients_;
    bool cancelled_ = false;
};
