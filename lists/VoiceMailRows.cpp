#include "lists/VoiceMailRows.h"

#include <algorithm>
#include <cstdint>

#include "calls/VoiceMailFile.h"
#include "controls/ShownText.h"
#include "platform/StringTable.h"
#include "popups/HistoryTexts.h"

bool VoiceMailRows::Above(const std::unique_ptr<VoiceMailRow>& a,
                          const std::unique_ptr<VoiceMailRow>& b) {
    return a->message.startTime > b->message.startTime;
}

void VoiceMailRows::AddRows(std::vector<VoiceMessage> messages) {
    const auto held = static_cast<std::ptrdiff_t>(rows_.size());
    std::unordered_set<int64_t> ids;
    ids.reserve(rows_.size() + messages.size());
    for (const auto& row : rows_) {
        ids.insert(row->message.id);
    }
    rows_.reserve(rows_.size() + messages.size());
    for (VoiceMessage& message : messages) {
        if (!ids.insert(message.id).second) {
            continue;
        }
        auto row = std::make_unique<VoiceMailRow>();
        row->message = std::move(message);
        rows_.push_back(std::move(row));
    }
    if (static_cast<std::ptrdiff_t>(rows_.size()) == held) {
        // Nothing new: the rows held, and so the columns fitted to them, stay as they are.
        return;
    }
    // Both steps are stable: equal times keep the held rows first, then the new ones in the
    // order they came.
    const auto above = [this](const auto& a, const auto& b) { return Above(a, b); };
    std::stable_sort(rows_.begin() + held, rows_.end(), above);
    std::inplace_merge(rows_.begin(), rows_.begin() + held, rows_.end(), above);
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

size_t VoiceMailRows::RemoveRows(const std::unordered_set<int64_t>& ids) {
    auto kept = rows_.begin();
    for (auto& row : rows_) {
        if (ids.count(row->message.id) == 0) {
            *kept++ = std::move(row);
        }
    }
    const auto removed = static_cast<size_t>(rows_.end() - kept);
    rows_.erase(kept, rows_.end());
    changes_ += removed != 0 ? 1 : 0;
    if (downloading_ && ids.count(*downloading_) != 0) {
        EndDownload();
    }
    return removed;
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
    if (row == nullptr || row->message.filePresent != 0 || ++ticks_ > kDownloadTickLimit) {
        EndDownload();
        return std::nullopt;
    }
    frame_ = frame_ >= 2 ? 0 : frame_ + 1;
    return frame_;
}

bool VoiceMailRows::RequestDeletion(int64_t id) {
    if (pendingDeletion_.id != -1) {
        return false;
    }
    const VoiceMailRow* row = Find(id);
    if (row == nullptr) {
        return false;
    }
    pendingDeletion_ = row->message;
    return true;
}

DownloadCellIcon ChooseDownloadCellIcon(const VoiceMailRow& row, bool pathKnown, bool fileExists,
                                        bool downloading, int frame) {
    if (!pathKnown) {
        return DownloadCellIcon::kNone;
    }
    if (fileExists) {
        if ((row.message.type & VoiceMessage::kFax) != 0) {
            return DownloadCellIcon::kFax;
        }
        if ((row.message.type & VoiceMessage::kVoice) != 0) {
            return row.playing != 0 ? DownloadCellIcon::kStop : DownloadCellIcon::kPlay;
        }
        return DownloadCellIcon::kNone;
    }
    if (!downloading) {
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
    return y >= row.top - scroll && y < row.bottom - scroll;
}

}  // namespace

VoiceMailCell VoiceMailCellAt(const Rect& row, int scroll, int x, int y) {
    if (!InRows(row, scroll, y) || x < row.left || x >= row.right) {
        return VoiceMailCell::kOutside;
    }
    if (x >= row.right - kVoiceMailIconWidth) {
        return VoiceMailCell::kDelete;
    }
    if (x >= row.right - 2 * kVoiceMailIconWidth) {
        return VoiceMailCell::kDownload;
    }
    return VoiceMailCell::kText;
}

bool InVoiceMailHoverArea(const Rect& row, int scroll, int x, int y) {
    return InRows(row, scroll, y) && x >= row.left && x < row.right - 35;
}

bool VoiceMailLocalPath(const std::string& folder, const VoiceMessage& message, std::string& path) {
    return BuildVoiceMailFilePath(folder, static_cast<int32_t>(message.id), message.startTime,
                                  static_cast<uint32_t>(message.type), path);
}

bool SameVoiceMessage(const VoiceMessage& a, const VoiceMessage& b) {
    return a.id == b.id && a.startTime == b.startTime && a.duration == b.duration &&
           a.caller.storedText == b.caller.storedText && a.type == b.type && a.size == b.size;
}

std::string DeleteQuestion(const VoiceMessage& message) {
    std::string time = TimeOfDayText(message.startTime);
    if (time.empty()) {
        time = "N/A";
    }
    // The question in the operator's language; its two blanks take the party and the time (a
    // party's name is never read as a blank itself). The party is the exchange's: it keeps its
    // line of the question, in its own order.
    constexpr uint32_t kDeleteQuestion = 4154;
    return OwnText(kDeleteQuestion, {ShownParty(ShownName(message.caller), message.caller.userPart),
                                     OwnText(QString::fromStdString(time))})
        .Text()
        .toStdString();
}
