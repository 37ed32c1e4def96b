#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "calls/ImAnswerBook.h"

// What the exchange is told of one burst of arrived messages: each message taken or not, told
// once, when the last holder lets the answer go. The call manager holds it while its listeners
// run; a listener that commits the burst where the GUI thread does not wait for it (the history's
// writer) holds it until the commit is known, so the exchange never hears "taken" before the row
// is committed. A message counts as taken once some holder marked it; an answer let go without
// marks (a commit that failed, a write dropped at exit) tells the exchange the messages were not
// taken, and it sends them again. Each answer goes on the link its message came on, or not at
// all (ImAnswerBook). Nothing is told once the call manager is gone: its link went with it.
//
// GUI thread only: holders let it go on the thread that made it.
class ImTakeAnswer {
public:
    // tickets: the book's, one per message of the burst, in its order.
    ImTakeAnswer(std::vector<uint64_t> tickets, std::weak_ptr<ImAnswerBook> book);
    ~ImTakeAnswer();
    ImTakeAnswer(const ImTakeAnswer&) = delete;
    ImTakeAnswer& operator=(const ImTakeAnswer&) = delete;

    // The marks, one per message of the burst, in its order; true for each committed.
    std::vector<bool>& Taken() { return taken_; }
    void MarkTaken(size_t index);
    size_t Size() const { return tickets_.size(); }

private:
    std::vector<uint64_t> tickets_;
    std::vector<bool> taken_;
    std::weak_ptr<ImAnswerBook> book_;
};
