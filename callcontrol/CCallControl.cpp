#include "callcontrol/CCallControl.h"

#include <ctime>
#include <utility>

#include "callcontrol/CallEventHeader.h"
#include "callcontrol/LoginDigest.h"

CCallControl::CCallControl(TargetHandle targetWindow, int32_t tag, Clock& clock)
    : tag_(tag),
      targetWindow_(std::move(targetWindow)),
      client_(std::make_unique<ExtCCManager>(this, clock)) {}

CCallControl::~CCallControl() {
    std::lock_guard lock(windowMutex_);
    targetWindow_ = TargetHandle();
    // The client is destroyed with the members, first of them: its network thread may still
    // forward events until it is joined, and finds every other member alive and client_ unchanged.
}

// ---- sign-in and sign-out ----

bool CCallControl::Login(const std::string& host, uint16_t port, int requestTimeout,
                         const std::string& user, const std::string& password) {
    if (!client_) {
        return false;
    }
    // The digest's time is the calendar's, on the clock the link runs on.
    const std::string timeText =
        LoginDigest::TimeText(static_cast<std::time_t>(client_->GetClock().WallSeconds()));
    const std::string digest = LoginDigest::Compute(user, password, timeText);
    client_->SConnect(host, port, requestTimeout, user, timeText, digest);
    return client_->GetLinkState() == LinkState::Ready;
}

bool CCallControl::Disconnect() {
    return client_ ? client_->Disconnect() : false;
}

void CCallControl::SetRequestTimeout(int seconds) {
    if (client_) {
        client_->SetRequestTimeout(seconds);
    }
}

void CCallControl::SetSecureConnection(bool secure) {
    if (client_) {
        client_->SetSecureConnection(secure);
    }
}

uint32_t CCallControl::LinkNumber() const {
    return client_ ? client_->LinkNumber() : 0;
}

LinkState CCallControl::GetLinkState() const {
    return client_ ? client_->GetLinkState() : LinkState::Idle;
}

bool CCallControl::IsReady() const {
    return client_ && client_->GetLinkState() == LinkState::Ready;
}

bool CCallControl::Queue(std::unique_ptr<XmlRpcMethod> method) {
    if (!IsReady()) {
        return false;
    }
    client_->Enqueue(QueueEntry(std::move(method)));
    return true;
}

CCallControl::Waited CCallControl::QueueAndWait(QueueEntry entry, uint32_t waitMs) {
    // The entry and this caller share the waiter: an answer after the wait has run out finds it
    // abandoned and leaves it alone.
    auto waiter = RequestWaiter::Create(client_->GetClock());
    entry.waiter = waiter;
    client_->Enqueue(std::move(entry));
    Waited waited;
    waited.released = waiter->Wait(waitMs);
    if (waited.released) {
        waited.results = waiter->Results();
    }
    return waited;
}

// ---- posting ----

TargetHandle CCallControl::Window() const {
    std::lock_guard lock(windowMutex_);
    return targetWindow_;
}

Payload CCallControl::Header(uint64_t id) const {
    auto header = std::make_unique<CallEventHeader>();
    header->tag = static_cast<uint8_t>(tag_ & 0xFF);
    header->id = id;
    header->link = LinkNumber();
    return Payload(std::move(header));
}

void CCallControl::Post(MessageCode code, Payload header, Payload payload, int64_t lParam) const {
    // A post that cannot be delivered frees both records in the message layer.
    Window().Post(Message(code, 0, lParam, std::move(header), std::move(payload)));
}
