/*
 * Holds the voice-mail list's rows, latest start time first, together with the list's playing,
 * download and pending-deletion state. Added rows are merged in to keep that order; adding,
 * removing and clearing bump changes_ so callers can tell that the rows changed. A download begun
 * with BeginDownload advances with Tick, which animates a three-frame icon until the file arrives,
 * the row goes or the tick limit passes. Free functions map a row and a point to cells and icons,
 * build the file path and word the delete question.
 */
#include "lists/VoiceMailRows.h"

#include <algorithm>
#include <cstdint>

#include "calls/VoiceMailFile.h"
#include "controls/ShownText.h"
#include "platform/StringTable.h"
#include "popups/HistoryTexts.h"

bool VoiceMailRows::Above(const std::unique_ptr<VoiceMailRow>& a,
                          const std::unique_ptr<VoiceMailRow>& b) {
    // Strictly later comes first; equal times compare false, which the stable sort and the merge
    // need to keep the order of arrival.
    return a->message.startTime > b->message.startTime;
}

void VoiceMailRows::AddRows(std::vector<VoiceMessage> messages, Ids ids) {
    Rows made;
    made.reserve(messages.size());
    for (VoiceMessage& message : messages) {
        made.push_back(std::make_unique<VoiceMailRow>());
        made.back()->message = std::move(message);
    }
    AddMadeRows(std::move(made), ids);
}

void VoiceMailRows::AddMadeRows(Rows rows, Ids ids) {
    const auto held = static_cast<std::ptrdiff_t>(rows_.size());
    std::unordered_set<int64_t> taken;
    // When ids may repeat, every held id counts as taken, so a repeat of a held row or within the
    // batch is left out.
    if (ids == Ids::MayRepeat) {
        taken.reserve(rows_.size() + rows.size());
        for (const auto& row : rows_) {
            taken.insert(row->message.id);
        }
    }
    // The new rows in their order, latest first (equal times keeping the order they came in),
    // sorted by their times alone: a sort of a hundred thousand rows stays in the cache.
    std::vector<std::pair<int64_t, size_t>> order;
    order.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows left out stay in the batch and are destroyed with it on return.
        if (ids == Ids::Unique || taken.insert(rows[i]->message.id).second) {
            order.emplace_back(rows[i]->message.startTime, i);
        }
    }
    if (order.empty()) {
        // Nothing new: the rows held, and so the columns fitted to them, stay as they are.
        return;
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    rows_.reserve(rows_.size() + order.size());
    for (const auto& [time, i] : order) {
        rows_.push_back(std::move(rows[i]));
    }
    // Stable: equal times keep the held rows first, then the new ones in the order they came.
    std::inplace_merge(rows_.begin(), rows_.begin() + held, rows_.end(),
                       [this](const auto& a, const auto& b) { return Above(a, b); });
    // Counted once per call that added rows, not once per row.
    ++changes_;
}

VoiceMailRow* VoiceMailRows::Find(int64_t id) const {
    for (const auto& row : rows_) {
        if (row->message.id == id) {
            return row.get();
        }
    }
    return nullptr;
}

void VoiceMailRows::SetRowStates(const std::unordered_map<int64_t, int32_t>& states) {
    for (const auto& row : rows_) {
        const auto found = states.find(row->message.id);
        if (found != states.end()) {
            row->message.state = found->second;
        }
    }
}

size_t VoiceMailRows::RemoveRows(const std::unordered_set<int64_t>& ids, Rows* removed) {
    if (ids.empty()) {
        return 0;
    }
    if (removed != nullptr) {
        removed->reserve(removed->size() + ids.size());
    }
    auto kept = rows_.begin();
    for (auto& row : rows_) {
        // Kept rows move down over the gaps in one pass, keeping their order; removed rows go to
        // removed when it is given, otherwise the erase destroys them.
        if (ids.count(row->message.id) == 0) {
            *kept++ = std::move(row);
        } else if (removed != nullptr) {
            removed->push_back(std::move(row));
        }
    }
    // Everything past kept is a removed slot, so the tail's length is the number removed.
    const auto count = static_cast<size_t>(rows_.end() - kept);
    rows_.erase(kept, rows_.end());
    // A list that was large keeps no room for the rows it held.
    constexpr size_t kKeptRoom = 1024;
    // Example: a capacity of 5000 with 1000 rows left exceeds 2 * 1000 + 1024 = 3024, so the
    // buffer shrinks.
    if (rows_.capacity() > 2 * rows_.size() + kKeptRoom) {
        rows_.shrink_to_fit();
    }
    changes_ += count != 0 ? 1 : 0;
    // A download of a removed row ends here rather than at the next Tick.
    if (downloading_ && ids.count(*downloading_) != 0) {
        EndDownload();
    }
    return count;
}

void VoiceMailRows::ClearRows() {
    rows_.clear();
    ++changes_;
    downloading_.reset();
    frame_ = 0;
    ticks_ = 0;
}

bool VoiceMailRows::SetActiveRow(int flag, int64_t id) {
    bool changed = false;
    // Flag 1 marks only that row as playing and leaves the others alone; any other flag stops
    // every row. The result tells whether any row changed.
    if (flag == 1) {
        VoiceMailRow* row = Find(id);
        if (row != nullptr && row->playing == 0) {
            row->playing = 1;
            changed = true;
        }
        return changed;
    }
    for (const auto& row : rows_) {
        if (row->playing != 0) {
            row->playing = 0;
            changed = true;
        }
    }
    return changed;
}

bool VoiceMailRows::FindRow(int64_t id, VoiceMessage& message) const {
    const VoiceMailRow* row = Find(id);
    if (row == nullptr) {
        return false;
    }
    message = row->message;
    return true;
}

bool VoiceMailRows::BeginDownload(int64_t id) {
    // Only one download at a time, and only of a row that is held.
    if (downloading_ || Find(id) == nullptr) {
        return false;
    }
    downloading_ = id;
    frame_ = 0;
    ticks_ = 0;
    return true;
}

void VoiceMailRows::EndDownload() {
    downloading_.reset();
    frame_ = 0;
    ticks_ = 0;
}

std::optional<int> VoiceMailRows::Tick() {
    const VoiceMailRow* row = downloading_ ? Find(*downloading_) : nullptr;
    // The download ends when its row is gone, its file is present, or the ticks pass
    // kDownloadTickLimit.
    if (row == nullptr || row->message.filePresent != 0 || ++ticks_ > kDownloadTickLimit) {
        EndDownload();
        return std::nullopt;
    }
    // Frames cycle 0, 1, 2, 0; the first tick after BeginDownload gives 1.
    frame_ = frame_ >= 2 ? 0 : frame_ + 1;
    return frame_;
}

bool VoiceMailRows::RequestDeletion(int64_t id) {
    // An id of -1 means no deletion is pending; while one is pending, further requests are
    // refused.
    if (pendingDeletion_.id != -1) {
        return false;
    }
    const VoiceMailRow* row = Find(id);
    if (row == nullptr) {
        return false;
    }
    // The message is copied, so the pending deletion outlives the removal of its row.
    pendingDeletion_ = row->message;
    return true;
}

DownloadCellIcon ChooseDownloadCellIcon(const VoiceMailRow& row, bool pathKnown, bool fileExists,
                                        bool downloading, int frame) {
    if (!pathKnown) {
        return DownloadCellIcon::kNone;
    }
    if (fileExists) {
        // Fax is checked before voice, so a message with both bits shows the fax icon.
        if ((row.message.type & VoiceMessage::kFax) != 0) {
            return DownloadCellIcon::kFax;
        }
        if ((row.message.type & VoiceMessage::kVoice) != 0) {
            return row.playing != 0 ? DownloadCellIcon::kStop : DownloadCellIcon::kPlay;
        }
        return DownloadCellIcon::kNone;
    }
    if (!downloading) {
        // Without a download in progress, the last frame is shown still.
        frame = 2;
    }
    switch (frame) {
        case 0:
            return DownloadCellIcon::kFrame0;
        case 1:
            return DownloadCellIcon::kFrame1;
        default:
            return DownloadCellIcon::kFrame2;
    }
}

namespace {

bool InRows(const Rect& row, int scroll, int y) {
    // The row's rectangle is in content coordinates; subtracting the scroll gives the client's,
    // bottom exclusive.
    return y >= row.top - scroll && y < row.bottom - scroll;
}

}  // namespace

VoiceMailCell VoiceMailCellAt(const Rect& row, int scroll, int x, int y) {
    if (!InRows(row, scroll, y) || x < row.left || x >= row.right) {
        return VoiceMailCell::kOutside;
    }
    // The rightmost icon width is the delete cell, the icon width left of it the download cell,
    // the rest text.
    if (x >= row.right - kVoiceMailIconWidth) {
        return VoiceMailCell::kDelete;
    }
    if (x >= row.right - 2 * kVoiceMailIconWidth) {
        return VoiceMailCell::kDownload;
    }
    return VoiceMailCell::kText;
}

bool InVoiceMailHoverArea(const Rect& row, int scroll, int x, int y) {
    // The hover area leaves out the row's right 35 pixels.
    return InRows(row, scroll, y) && x >= row.left && x < row.right - 35;
}

bool VoiceMailLocalPath(const std::string& folder, const VoiceMessage& message, std::string& path) {
    // The id is narrowed to 32 bits for the file path.
    return BuildVoiceMailFilePath(folder, static_cast<int32_t>(message.id), message.startTime,
                                  static_cast<uint32_t>(message.type), path);
}

std::string DeleteQuestion(const VoiceMessage& message) {
    std::string time = TimeOfDayText(message.startTime);
    // A start time without a time-of-day text is shown as N/A.
    if (time.empty()) {
        time = "N/A";
    }
    // The question in the operator's language; its two blanks take the party and the time (a
    // party's name is never read as a blank itself). The party is the exchange's: it keeps its
    // line of the question, in its own order.
    return OwnText(StringId::kDeleteVoiceMailQuestion,
                   {ShownParty(ShownName(message.caller), message.caller.userPart),
                    OwnText(QString::fromStdString(time))})
        .Text()
        .toStdString();
}
