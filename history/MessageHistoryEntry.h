#pragma once

#include <memory>
#include <vector>

#include "history/HistoryTextLayout.h"
#include "history/MessageRecord.h"
#include "store/Rect.h"

// One message of the history lists: its record, where the message-history view drew it and the
// two text layouts the view keeps with it (made empty here).
struct MessageHistoryEntry {
    Rect rect;
    std::vector<std::unique_ptr<HistoryTextLayout>> headerLayout;
    std::vector<std::unique_ptr<HistoryTextLayout>> bodyLayout;
    MessageRecord record;

    MessageHistoryEntry() = default;
    explicit MessageHistoryEntry(const MessageRecord& message) : record(message) {}
};
