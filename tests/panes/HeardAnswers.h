#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "callcontrol/ImEvent.h"
#include "calls/ImAnswerBook.h"
#include "calls/ImTakeAnswer.h"
#include "panes/CHalyxMessengerWnd.h"

// What the exchange hears of the messages handed to a pane, as the call manager hands them: a
// burst with its answer, which tells of each message once the pane lets it go.
class HeardAnswers {
public:
    HeardAnswers()
        : heard_(std::make_shared<std::vector<bool>>()),
          book_(std::make_shared<ImAnswerBook>(
              [heard = heard_](uint64_t, bool taken) {
                  heard->push_back(taken);
                  return true;
              },
              [] { return kLink; })) {}

    // Hands the burst to the pane; the answer is then the pane's alone to hold or let go.
    void Arrive(CHalyxMessengerWnd& pane, const std::vector<ImEvent>& ims) {
        std::vector<uint64_t> tickets;
        tickets.reserve(ims.size());
        for (const ImEvent& im : ims) {
            tickets.push_back(book_->Hold(im, ++lastId_, kLink));
        }
        pane.StoreIms(ims, std::make_shared<ImTakeAnswer>(std::move(tickets), book_));
    }
    // Whether each message told so far was taken, in the order told.
    const std::vector<bool>& Heard() const { return *heard_; }
    void Clear() { heard_->clear(); }

private:
    // One link throughout: every answer goes out.
    static constexpr uint32_t kLink = 1;

    std::shared_ptr<std::vector<bool>> heard_;
    std::shared_ptr<ImAnswerBook> book_;
    uint64_t lastId_ = 0;
};
