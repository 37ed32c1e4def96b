#include "link/RequestTable.h"

#include <algorithm>

#include "link/AnswerResults.h"
#include "link/LinkTrace.h"
#include "protocol/MethodTable.h"

namespace {

// Sign-in requests never time out here, and nothing behind them does either: the sign-in has a
// wait of its own.
bool IsSignIn(const QueueEntry& entry) {
    const int index = entry.method->GetMethodIndex();
    return index == MethodIndex::Authenticate || index == MethodIndex::SAuthenticate;
}

}  // namespace

std::optional<RequestTable::Answered> RequestTable::Match(std::string_view document) {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        std::unique_ptr<XmlRpcResponseMethod> answer = it->method->ParseResponse(document);
        if (!answer) {
            continue;
        }
        // A fault names no request, so it goes to the oldest one written: while the exchange
        // answers in order, that is the one it refuses, and its owner learns it now instead of
        // when the request times out.
        const bool refusal = IsRefusal(*answer);
        if (!refusal && answer->GetId() != it->method->GetId()) {
            continue;
        }
        Answered answered{std::move(*it), std::move(answer), refusal};
        pending_.erase(it);
        return answered;
    }
    if (DropLateAnswer(document)) {
        return std::nullopt;
    }
    auto question = std::find_if(pending_.begin(), pending_.end(),
                                 [](const QueueEntry& entry) { return entry.liveness; });
    if (question != pending_.end()) {
        // An answer of another shape than the question's is none the less its answer.
        question->Release();
        pending_.erase(question);
        return std::nullopt;
    }
    LinkTrace("RPCProcessing: a document that answers no pending request was dropped\n");
    return std::nullopt;
}

void RequestTable::KeepRefused(std::unique_ptr<XmlRpcMethod> method) {
    if (refused_.size() >= kRefusedKept) {
        refused_.pop_front();
    }
    refused_.push_back(std::move(method));
}

bool RequestTable::DropLateAnswer(std::string_view document) {
    for (auto it = refused_.begin(); it != refused_.end(); ++it) {
        std::unique_ptr<XmlRpcResponseMethod> answer = (*it)->ParseResponse(document);
        if (!answer || answer->IsFault() || answer->GetId() != (*it)->GetId()) {
            continue;
        }
        // The fault that failed this request was meant for another one; the owner has been told
        // of a failure already, so this answer is not passed on.
        LinkTrace(
            "RPCProcessing: the answer to %s %llu came after a fault had failed it; dropped\n",
            (*it)->GetMethodName(), static_cast<unsigned long long>((*it)->GetId()));
        refused_.erase(it);
        return true;
    }
    return false;
}

std::optional<QueueEntry> RequestTable::TakeExpired(Clock::TimePoint now, Clock::Duration limit) {
    while (!pending_.empty()) {
        QueueEntry& oldest = pending_.front();
        if (now - oldest.sentTime < limit || IsSignIn(oldest)) {
            return std::nullopt;
        }
        QueueEntry entry = std::move(oldest);
        pending_.pop_front();
        if (entry.liveness) {
            // An answer of another shape than the question's is none the less an answer, so the
            // question's end tells nothing; the liveness check judges whether anything came.
            entry.Release();
            continue;
        }
        return entry;
    }
    return std::nullopt;
}

Clock::TimePoint RequestTable::Deadline(Clock::Duration limit) const {
    if (pending_.empty() || IsSignIn(pending_.front())) {
        return Clock::TimePoint::max();
    }
    return pending_.front().sentTime + limit;
}

bool RequestTable::QuestionOut() const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [](const QueueEntry& entry) { return entry.liveness; });
}

std::optional<QueueEntry> RequestTable::TakeOldest() {
    if (pending_.empty()) {
        return std::nullopt;
    }
    QueueEntry entry = std::move(pending_.front());
    pending_.pop_front();
    return entry;
}
