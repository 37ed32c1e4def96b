#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "callcontrol/VoiceMailRow.h"
#include "callcontrol/VoiceMessage.h"
#include "store/Rect.h"

// The voice-mail list's own rows, newest first, one for each message id (an id names one
// message: a message whose id is held already is not taken again, as the exchange's lists are
// taken), and the marks that name rows: the row whose
// download/play click is being served and the deletion waiting for its confirmation (the list
// base keeps the selection). Marks hold message ids, never rows, and a row that goes takes its
// download mark along.
// GUI thread only.
class VoiceMailRows {
public:
    using Rows = std::vector<std::unique_ptr<VoiceMailRow>>;

    // The download mark gives up after this many animation ticks (300 ms each: two minutes)
    // even when no end is reported, so play and delete never stay blocked.
    static constexpr int kDownloadTickLimit = 400;

    // Whether messages added may name ids held already, or each other's.
    enum class Ids { MayRepeat, Unique };
    // A new row for each message whose id no row holds (of messages with the same id the first
    // is taken), with a copy of the message, not playing, where its start time puts it: latest
    // first, equal times keeping their arrival order. The new rows are sorted and merged into
    // the others once. Ids::Unique: the caller has made sure that no id repeats, and none is
    // looked for.
    void AddRows(std::vector<VoiceMessage> messages, Ids ids = Ids::MayRepeat);
    // The same with the rows made already (their marks are taken as they are).
    void AddMadeRows(Rows rows, Ids ids = Ids::MayRepeat);
    // The rows with the ids take their states, in one pass over the rows.
    void SetRowStates(const std::unordered_map<int64_t, int32_t>& states);
    // Deletes the rows with the ids, in one pass over the rows, each taking its download mark
    // along; how many rows went. removed (when given) takes them, as they were.
    size_t RemoveRows(const std::unordered_set<int64_t>& ids, Rows* removed = nullptr);
    void ClearRows();
    // Flag 1 marks the row with the id as playing, flag 0 clears every playing mark; true when
    // a mark changed (the list repaints).
    bool SetActiveRow(int flag, int64_t id);
    // A copy of the message of the row with the id; false when none has it.
    bool FindRow(int64_t id, VoiceMessage& message) const;
    VoiceMailRow* Find(int64_t id) const;

    const Rows& Get() const { return rows_; }
    // Counts the changes of which rows are held (added, removed, cleared), not of their states.
    uint64_t Changes() const { return changes_; }

    // ---- the download mark ----
    // Starts serving a download/play click on the row; false while another one is served.
    bool BeginDownload(int64_t id);
    // The download ended (or the link dropped): the mark goes.
    void EndDownload();
    std::optional<int64_t> Downloading() const { return downloading_; }
    // One animation tick: the frame to draw next (0, 1, 2), or none when the mark has gone:
    // no download, the file has arrived (filePresent of the row), the row has gone, or the tick
    // limit was reached.
    std::optional<int> Tick();
    int Frame() const { return frame_; }

    // ---- the deletion waiting for confirmation ----
    // Takes the row's message unless one already waits; false when one did.
    bool RequestDeletion(int64_t id);
    // The waiting message (id -1 when none).
    const VoiceMessage& PendingDeletion() const { return pendingDeletion_; }
    void ClearPendingDeletion() { pendingDeletion_.Clear(); }

private:
    // Whether a belongs above b: it started later.
    bool Above(const std::unique_ptr<VoiceMailRow>& a, const std::unique_ptr<VoiceMailRow>& b);

    Rows rows_;
    uint64_t changes_ = 0;
    std::optional<int64_t> downloading_;
    int frame_ = 0;
    int ticks_ = 0;
    VoiceMessage pendingDeletion_;
};

// What the download/play cell of a row shows.
enum class DownloadCellIcon { kNone, kFax, kPlay, kStop, kFrame0, kFrame1, kFrame2 };

// fileExists: the local file is on disk; pathKnown: the start time could be converted (else the
// cell stays empty); downloading: the row is the one being served, frame its animation frame.
DownloadCellIcon ChooseDownloadCellIcon(const VoiceMailRow& row, bool pathKnown, bool fileExists,
                                        bool downloading, int frame);

// The icon cells of a row, each 17 pixels wide at its right end: Delete rightmost, DownLoad
// left of it. Point and row in list coordinates; the row is moved up by the scroll position.
enum class VoiceMailCell { kText, kDownload, kDelete, kOutside };
inline constexpr int kVoiceMailIconWidth = 17;
VoiceMailCell VoiceMailCellAt(const Rect& row, int scroll, int x, int y);
// The hover area leaves out the rightmost 35 pixels (the two icon cells).
bool InVoiceMailHoverArea(const Rect& row, int scroll, int x, int y);

// The message's local file in the voice-mail folder (the call manager's naming); false when the
// start time cannot be converted or there is no folder.
bool VoiceMailLocalPath(const std::string& folder, const VoiceMessage& message, std::string& path);

// The question before a deletion, with the caller and the time of day ("N/A" when it cannot be
// converted).
std::string DeleteQuestion(const VoiceMessage& message);
