#pragma once

#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "calls/ImEvent.h"
#include "calls/ImTakeAnswer.h"
#include "panes/CHalyxMessengerWnd.h"

// What the exchange hears of the messages handed to a pane, as the call manager hands them: a
// burst with its answer, which tells of each message once the pane lets it go.
class HeardAnswers {
public:
    HeardAnswers()
        : heard_(std::make_shared<std::vector<bool>>()),
          send_(std::make_shared<const ImTakeAnswer::Send>(
              [heard = heard_](uint64_t, bool taken) { heard->push_back(taken); })) {}

    // Hands the burst to the pane; the answer is then the pane's alone to hold or let go.
    void Arrive(CHalyxMessengerWnd& pane, const std::vector<ImEvent>& ims) {
        std::vector<uint64_t> ids(ims.size());
        std::iota(ids.begin(), ids.end(), 1);
        pane.StoreIms(ims, std::make_shared<ImTakeAnswer>(std::move(ids), send_));
    }
    // Whether each message told so far was taken, in the order told.
    const std::vector<bool>& Heard() const { return *heard_; }
    void Clear() { heard_->clear(); }

private:
    std::shared_ptr<std::vector<bool>> heard_;
    std::shared_ptr<const ImTakeAnswer::Send> send_;
};
