#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The requests of the call manager's events, subscriptions, instant messages, presence and
// voice mail, in the form of the call control's operations. The subscription operations return
// the new subscription id and SendIM the message id, 0 when nothing was sent; the others return
// whether the request went out. The manager sends through an adapter over its own call control;
// tests may put a recorder in between.
class EventRequests {
public:
    virtual ~EventRequests() = default;

    virtual uint64_t SubscribeExtList() = 0;
    virtual uint64_t SubscribeMail(const std::string& extension) = 0;
    virtual uint64_t SubscribeCDR() = 0;
    virtual uint64_t SubscribeDialog(const std::string& extension) = 0;
    virtual uint64_t SubscribePresence(const std::string& extension) = 0;
    virtual bool Unsubscribe(uint64_t subscriptionId) = 0;
    virtual bool IncomingIMHandling(const std::string& extension, bool on) = 0;
    virtual uint64_t SendIM(const std::string& from, const std::string& to,
                            const std::string& displayName, const std::string& userName,
                            const std::string& type, const std::string& subtype,
                            const std::string& body) = 0;
    // flag 1: the message was taken; 0: it was not (refused with the console's reason code).
    virtual bool ResponseIM(uint64_t messageId, int flag) = 0;
    // The number of the link the requests go on (a header's link); the one link of a recorder.
    virtual uint32_t CurrentLink() const { return 0; }
    virtual bool SplitCall(uint64_t callId) = 0;
    virtual bool ParkCall(uint64_t callId, const std::string& target) = 0;
    virtual bool UpdateOnlineStatus(const std::string& extension, const std::string& status) = 0;
    virtual bool UpdateCustomOnlineStatus(const std::string& extension, const std::string& status,
                                          const std::string& note) = 0;
    virtual bool DeleteVoiceMail(const std::string& extension,
                                 const std::vector<int32_t>& messageIds) = 0;
};
