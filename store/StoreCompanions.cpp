#include "store/StoreCompanions.h"

#include <fcntl.h>
#include <limits.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "platform/StringTable.h"
#include "store/WriteLog.h"

namespace {

constexpr char kLayerName[] = "halyx-stores";
constexpr char kJournal[] = "-journal";
constexpr char kLog[] = "-wal";
constexpr char kLogIndex[] = "-shm";

// The journal's mark: SQLite's header takes the first 28 bytes of the journal's first sector and
// pads the sector with zeros, which it never reads back. The mark is written into the first write
// of the header only when that write reaches past the mark (SQLite writes at least 512 bytes
// there). It names the store by its file's name and the change counter the store had when the
// journal began: the journal belongs to the store's last write when the store's counter is that
// one still (the write never reached the file's first page) or the next (it did). A journal
// copied along with its store (a whole profile copied after a crash) is still its own.
constexpr size_t kMarkAt = 32;
constexpr std::array<char, 8> kMarkWord = {'H', 'l', 'y', 'x', 'J', 'r', 'n', 'l'};
constexpr size_t kNameRoom = 64;
constexpr size_t kMarkSize = kMarkWord.size() + 4 + 1 + kNameRoom;
constexpr size_t kMarkEnd = kMarkAt + kMarkSize;
using Mark = std::array<char, kMarkSize>;

// SQLite's header keeps the file's change counter, big-endian, at this offset.
constexpr int64_t kCounterAt = 24;

// Room for the file layer below, which may be a layer of its own over the system's: a test's
// disk, installed as SQLite's default after this layer was made.
constexpr int kRoomBelow = 1024;

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FileId&) const = default;
};

std::optional<FileId> IdOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return FileId{st.st_dev, st.st_ino};
}

bool EndsWith(std::string_view name, std::string_view suffix) {
    return name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

std::string StoreOf(std::string_view companion, std::string_view suffix) {
    return std::string(companion.substr(0, companion.size() - suffix.size()));
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint32_t Get32(const void* at) {
    const auto* bytes = static_cast<const uint8_t*>(at);
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           uint32_t{bytes[3]};
}

Mark MakeMark(const std::string& store, uint32_t counter) {
    Mark mark{};
    std::memcpy(mark.data(), kMarkWord.data(), kMarkWord.size());
    for (int i = 0; i < 4; ++i) {
        mark[kMarkWord.size() + static_cast<size_t>(i)] =
            static_cast<char>((counter >> (24 - 8 * i)) & 0xFF);
    }
    const std::string name = NameOf(store).substr(0, kNameRoom);
    mark[kMarkWord.size() + 4] = static_cast<char>(name.size());
    std::memcpy(mark.data() + kMarkWord.size() + 5, name.data(), name.size());
    return mark;
}

// Whose journal the first bytes say it is, for a store whose change counter is now counter (none
// when it cannot be read): empty when it is the store's own, else why it is not.
std::string JudgeMark(const char* head, size_t size, const std::string& store,
                      std::optional<uint32_t> counter) {
    const char* mark = head + kMarkAt;
    if (size < kMarkEnd || std::memcmp(mark, kMarkWord.data(), kMarkWord.size()) != 0) {
        return strings::Load(StringId::kUnmarkedJournal);
    }
    const size_t length = static_cast<uint8_t>(mark[kMarkWord.size() + 4]);
    const std::string name(mark + kMarkWord.size() + 5, std::min(length, kNameRoom));
    if (name != NameOf(store)) {
        return strings::Load(StringId::kOtherFilesJournal);
    }
    const uint32_t began = Get32(mark + kMarkWord.size());
    if (!counter || (*counter != began && *counter != began + 1)) {
        return strings::Load(StringId::kOlderState);
    }
    return std::string();
}

struct Counter {
    uint32_t last = 0;
    bool known = false;
    StoreChange change;
    int open = 0;
    // This process's connections that hold the file for a write (RESERVED or above): while one
    // does, the file's header may hold what it wrote before that write is noted, or a page of a
    // write it is rolling back, so a look at the header without SQLite's lock tells nothing.
    int writing = 0;
};

// The layer lives as long as the process: a file opened through it may outlive anyone's use.
struct Layer {
    std::mutex mutex;
    sqlite3_vfs vfs{};
    // SQLite's default when the layer was made; used if the default ever became this layer.
    sqlite3_vfs* base = nullptr;
    // The journals and logs this process made and that are still there.
    std::set<FileId> ownJournals;
    std::set<FileId> ownLogs;
    // The change counters of the stores open through the layer, by file, and the stores' files
    // open through it, by path.
    std::map<FileId, Counter> counters;
    std::multimap<std::string, sqlite3_file*> openStores;
    // Companions that are not their store's but could not be moved: left alone, told once.
    std::set<std::pair<std::string, FileId>> leftAlone;
    std::vector<SetAsideOutcome> setAside;
};

Layer& TheLayer() {
    static Layer* layer = new Layer;
    return *layer;
}

sqlite3_vfs* BelowVfs() {
    Layer& layer = TheLayer();
    sqlite3_vfs* below = sqlite3_vfs_find(nullptr);
    return below == nullptr || below == &layer.vfs ? layer.base : below;
}

// Whether this process made the journal or log with that id (made: the layer's journals or logs
// made here and still there).
bool MadeHere(std::set<FileId> Layer::*made, const std::optional<FileId>& id) {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> lock(layer.mutex);
    return id && (layer.*made).contains(*id);
}

// This process made the journal or log at path.
void NoteMadeHere(std::set<FileId> Layer::*made, const std::string& path) {
    if (const std::optional<FileId> id = IdOf(path)) {
        Layer& layer = TheLayer();
        std::lock_guard<std::mutex> lock(layer.mutex);
        (layer.*made).insert(*id);
    }
}

// Sets the companions of store aside (suffixes: the companion first, then what goes with it);
// true when nothing of them is left where SQLite would find it. Logged at once.
bool SetAside(const std::string& store, std::initializer_list<std::string> suffixes,
              const std::string& reason) {
    const std::string companion = store + *suffixes.begin();
    const std::optional<FileId> id = IdOf(companion);
    if (!id) {
        return true;
    }
    Layer& layer = TheLayer();
    {
        std::lock_guard<std::mutex> lock(layer.mutex);
        if (layer.leftAlone.contains({companion, *id})) {
            return false;
        }
    }
    SetAsideOutcome outcome = SetAsideCompanions(store, suffixes, reason);
    // The notice itself is logged as the operator is told.
    if (outcome.Moved()) {
        WriteLog("[PROFILE] %s is not %s's own (%s): kept as %s\n", companion.c_str(),
                 store.c_str(), reason.c_str(), outcome.keptAs.c_str());
    } else {
        WriteLog("[PROFILE] %s is not %s's own (%s) and stays where it is: %s\n", companion.c_str(),
                 store.c_str(), reason.c_str(), outcome.error.c_str());
    }
    const bool gone = outcome.Moved() || !IdOf(companion);
    std::lock_guard<std::mutex> lock(layer.mutex);
    if (!gone) {
        layer.leftAlone.insert({companion, *id});
    }
    if (outcome.Moved() || !gone) {
        layer.setAside.push_back(std::move(outcome));
    }
    return gone;
}

// ---- the files the layer looks into: the journals it writes and the stores ----

// What SQLite holds of a journal or store opened through the layer; the file of the layer below
// lies in the room after it. Plain data, in SQLite's own memory.
struct LayerFile {
    sqlite3_file base;
    sqlite3_file* below;
    bool journal;
    bool marked;
    Mark mark;
    FileId store;
    // The SQLite lock this connection holds on the store.
    int lock;
};

LayerFile& Of(sqlite3_file* file) {
    return *reinterpret_cast<LayerFile*>(file);
}

sqlite3_file* BelowOf(sqlite3_file* file) {
    return Of(file).below;
}

void NoteCounter(const LayerFile& file, const void* data, int amount, sqlite3_int64 offset,
                 bool read) {
    // A read without SQLite's lock (the header a connection reads as it opens) may cross a write
    // of another connection of this process: it may find the header before that write and be
    // noted after it, or find what a write then rolled back put there. Only a read under the lock
    // is a sight of the file as it is.
    if (file.journal || offset > kCounterAt || offset + amount < kCounterAt + 4 ||
        (read && file.lock == SQLITE_LOCK_NONE)) {
        return;
    }
    const uint32_t value = Get32(static_cast<const uint8_t*>(data) + (kCounterAt - offset));
    Layer& layer = TheLayer();
    uint32_t before = 0;
    bool wentBack = false;
    {
        std::lock_guard<std::mutex> lock(layer.mutex);
        Counter& counter = layer.counters[file.store];
        // Every write of the file's own lineage raises the counter; this process's writes, a
        // rollback's too, are seen here as they go. Read otherwise, another writer wrote the
        // file; read lower, it went back to an older copy of itself.
        const bool changed = read && counter.known && value != counter.last;
        wentBack = changed && value < counter.last && !counter.change.wentBack;
        before = counter.last;
        counter.change.changed = counter.change.changed || changed;
        counter.change.wentBack = counter.change.wentBack || wentBack;
        counter.last = value;
        counter.known = true;
        if (!changed) {
            return;
        }
    }
    WriteLog(wentBack ? "[PROFILE] A store's file went back to an older copy of itself: its change "
                        "counter reads %u, last known %u\n"
                      : "[PROFILE] Another writer changed a store's file: its change counter reads "
                        "%u, last known %u\n",
             value, before);
}

// The change counter the store's file holds now, read through a file of a connection of this
// process (a descriptor of the layer's own would drop the process's locks on the file as it
// closed) and without SQLite's lock, so that nobody waits; none when it cannot be read. The
// caller holds the layer's mutex, so that the file is not closed meanwhile.
std::optional<uint32_t> CounterOf(sqlite3_file* file) {
    sqlite3_file* below = Of(file).below;
    std::array<uint8_t, 4> bytes{};
    if (below->pMethods->xRead(below, bytes.data(), 4, kCounterAt) != SQLITE_OK) {
        return std::nullopt;
    }
    return Get32(bytes.data());
}

// The same for the store at path, or with that id; none when no connection has it open.
std::optional<uint32_t> CounterNow(const std::string& store) {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> lock(layer.mutex);
    const auto found = layer.openStores.find(store);
    return found != layer.openStores.end() ? CounterOf(found->second) : std::nullopt;
}

std::optional<uint32_t> PeekCounter(const FileId& id) {
    for (const auto& [path, file] : TheLayer().openStores) {
        if (Of(file).store == id) {
            return CounterOf(file);
        }
    }
    return std::nullopt;
}

// The same judgement as JudgeMark, read from the file at journal: journals carry no locks, so a
// descriptor of their own disturbs nothing.
std::string JudgeJournalFile(const std::string& store, const std::string& journal) {
    const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return strings::Load(StringId::kUnmarkedJournal);
    }
    std::array<char, kMarkEnd> head{};
    const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
    ::close(fd);
    return JudgeMark(head.data(), got > 0 ? static_cast<size_t>(got) : 0, store, CounterNow(store));
}

int FileClose(sqlite3_file* file) {
    LayerFile& own = Of(file);
    if (!own.journal) {
        Layer& layer = TheLayer();
        std::lock_guard<std::mutex> lock(layer.mutex);
        std::erase_if(layer.openStores, [file](const auto& open) { return open.second == file; });
        // The last of the file's connections: a file made later under the same inode number
        // starts afresh.
        const auto counter = layer.counters.find(own.store);
        if (counter != layer.counters.end() && own.lock >= SQLITE_LOCK_RESERVED) {
            --counter->second.writing;
        }
        own.lock = SQLITE_LOCK_NONE;
        if (counter != layer.counters.end() && --counter->second.open <= 0) {
            layer.counters.erase(counter);
        }
    }
    return own.below->pMethods != nullptr ? own.below->pMethods->xClose(own.below) : SQLITE_OK;
}

int FileRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    sqlite3_file* below = BelowOf(file);
    const int rc = below->pMethods->xRead(below, data, amount, offset);
    if (rc == SQLITE_OK) {
        NoteCounter(Of(file), data, amount, offset, true);
    }
    return rc;
}

int FileWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    LayerFile& own = Of(file);
    sqlite3_file* below = own.below;
    if (own.journal && own.marked && offset == 0 && amount >= static_cast<int>(kMarkEnd)) {
        std::string marked(static_cast<const char*>(data), static_cast<size_t>(amount));
        std::memcpy(marked.data() + kMarkAt, own.mark.data(), own.mark.size());
        return below->pMethods->xWrite(below, marked.data(), amount, offset);
    }
    const int rc = below->pMethods->xWrite(below, data, amount, offset);
    if (rc == SQLITE_OK) {
        NoteCounter(own, data, amount, offset, false);
    }
    return rc;
}

int FileTruncate(sqlite3_file* file, sqlite3_int64 size) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xTruncate(below, size);
}
int FileSync(sqlite3_file* file, int flags) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xSync(below, flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xFileSize(below, size);
}
// Follows the lock a store's connection holds, and whether it holds the file for a write.
void NoteLock(LayerFile& own, int level) {
    if (own.journal || level == own.lock) {
        return;
    }
    const bool wasWriting = own.lock >= SQLITE_LOCK_RESERVED;
    const bool writing = level >= SQLITE_LOCK_RESERVED;
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> lock(layer.mutex);
    own.lock = level;
    if (wasWriting != writing) {
        layer.counters[own.store].writing += writing ? 1 : -1;
    }
}

int FileLock(sqlite3_file* file, int level) {
    sqlite3_file* below = BelowOf(file);
    const int rc = below->pMethods->xLock(below, level);
    if (rc == SQLITE_OK) {
        NoteLock(Of(file), level);
    }
    return rc;
}
int FileUnlock(sqlite3_file* file, int level) {
    sqlite3_file* below = BelowOf(file);
    const int rc = below->pMethods->xUnlock(below, level);
    // Given up, or not, the connection goes on as if it no longer held the lock.
    NoteLock(Of(file), level);
    return rc;
}
int FileCheckReservedLock(sqlite3_file* file, int* out) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xCheckReservedLock(below, out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xFileControl(below, op, arg);
}
int FileSectorSize(sqlite3_file* file) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xSectorSize(below);
}
int FileDeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xDeviceCharacteristics(below);
}
int FileShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xShmMap(below, region, size, extend, out);
}
int FileShmLock(sqlite3_file* file, int offset, int n, int flags) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xShmLock(below, offset, n, flags);
}
void FileShmBarrier(sqlite3_file* file) {
    sqlite3_file* below = BelowOf(file);
    below->pMethods->xShmBarrier(below);
}
int FileShmUnmap(sqlite3_file* file, int deleteFlag) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xShmUnmap(below, deleteFlag);
}
int FileFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xFetch(below, offset, amount, out);
}
int FileUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    sqlite3_file* below = BelowOf(file);
    return below->pMethods->xUnfetch(below, offset, page);
}

// The layer's methods for a file below of the given version: SQLite asks nothing of a version
// the file below does not have.
const sqlite3_io_methods* MethodsFor(int version) {
    static const auto make = [](int v) {
        sqlite3_io_methods methods{};
        methods.iVersion = v;
        methods.xClose = FileClose;
        methods.xRead = FileRead;
        methods.xWrite = FileWrite;
        methods.xTruncate = FileTruncate;
        methods.xSync = FileSync;
        methods.xFileSize = FileSize;
        methods.xLock = FileLock;
        methods.xUnlock = FileUnlock;
        methods.xCheckReservedLock = FileCheckReservedLock;
        methods.xFileControl = FileControl;
        methods.xSectorSize = FileSectorSize;
        methods.xDeviceCharacteristics = FileDeviceCharacteristics;
        if (v >= 2) {
            methods.xShmMap = FileShmMap;
            methods.xShmLock = FileShmLock;
            methods.xShmBarrier = FileShmBarrier;
            methods.xShmUnmap = FileShmUnmap;
        }
        if (v >= 3) {
            methods.xFetch = FileFetch;
            methods.xUnfetch = FileUnfetch;
        }
        return methods;
    };
    static const std::array<sqlite3_io_methods, 3> methods = {make(1), make(2), make(3)};
    return &methods[static_cast<size_t>(std::clamp(version, 1, 3) - 1)];
}

// Opens the file below into the room after the layer's part of file, wrapped in the layer's
// methods.
int OpenWrapped(sqlite3_vfs* below, const char* name, sqlite3_file* file, int flags, int* outFlags,
                bool journal) {
    LayerFile& own = Of(file);
    own.below = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(LayerFile));
    own.below->pMethods = nullptr;
    own.journal = journal;
    own.marked = false;
    own.mark = Mark{};
    own.store = FileId{};
    own.lock = SQLITE_LOCK_NONE;
    file->pMethods = nullptr;
    const int rc = below->xOpen(below, name, own.below, flags, outFlags);
    if (rc != SQLITE_OK || own.below->pMethods == nullptr) {
        // SQLite closes nothing it was not given.
        if (own.below->pMethods != nullptr) {
            own.below->pMethods->xClose(own.below);
        }
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    file->pMethods = MethodsFor(own.below->pMethods->iVersion);
    return rc;
}

// ---- the file layer ----

// A journal SQLite would play back: kept open when it is the store's own, else closed, set aside
// and refused, so that SQLite finds no journal and reads the store as it is.
int OpenHotJournal(sqlite3_vfs* below, const char* name, const std::string& store,
                   const std::string& journal, sqlite3_file* file, int flags, int* outFlags) {
    const int rc = below->xOpen(below, name, file, flags, outFlags);
    if (rc != SQLITE_OK) {
        return rc;
    }
    if (MadeHere(&Layer::ownJournals, IdOf(journal))) {
        return rc;
    }
    std::array<char, kMarkEnd> head{};
    const int read = file->pMethods->xRead(file, head.data(), static_cast<int>(head.size()), 0);
    const std::string why =
        JudgeMark(head.data(), read == SQLITE_OK ? head.size() : 0, store, CounterNow(store));
    if (why.empty()) {
        return rc;
    }
    file->pMethods->xClose(file);
    file->pMethods = nullptr;
    SetAside(store, {kJournal}, why);
    return SQLITE_CANTOPEN;
}

// A journal for a write: whatever lies under its name that is not the store's own is set aside
// first, so that the store's journal never writes over it; the new journal bears the mark.
int OpenNewJournal(sqlite3_vfs* below, const char* name, const std::string& store,
                   const std::string& journal, sqlite3_file* file, int flags, int* outFlags) {
    if (const std::optional<FileId> there = IdOf(journal)) {
        const std::string why =
            MadeHere(&Layer::ownJournals, there) ? std::string() : JudgeJournalFile(store, journal);
        if (!why.empty() && !SetAside(store, {kJournal}, why)) {
            return SQLITE_CANTOPEN;
        }
    }
    const int rc = OpenWrapped(below, name, file, flags, outFlags, true);
    if (rc != SQLITE_OK) {
        return rc;
    }
    // The store is locked for the write: its counter is the one the write begins from.
    Of(file).mark = MakeMark(store, CounterNow(store).value_or(0));
    Of(file).marked = true;
    NoteMadeHere(&Layer::ownJournals, journal);
    return rc;
}

int OpenLog(sqlite3_vfs* below, const char* name, const std::string& store, const std::string& log,
            sqlite3_file* file, int flags, int* outFlags) {
    const std::optional<FileId> there = IdOf(log);
    if (there && !MadeHere(&Layer::ownLogs, there) &&
        !SetAside(store, {kLog, kLogIndex}, strings::Load(StringId::kNoOwnLog))) {
        return SQLITE_CANTOPEN;
    }
    const int rc = below->xOpen(below, name, file, flags, outFlags);
    if (rc == SQLITE_OK) {
        NoteMadeHere(&Layer::ownLogs, log);
    }
    return rc;
}

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* below = BelowVfs();
    if (below->szOsFile + static_cast<int>(sizeof(LayerFile)) > vfs->szOsFile) {
        WriteLog("[PROFILE] The file layer below the stores' needs more room than it has\n");
        file->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    if (name == nullptr) {
        return below->xOpen(below, name, file, flags, outFlags);
    }
    // name itself goes on below, never a copy: SQLite keeps it alive until the file closes, and
    // the file layers below keep the pointer as long (the system's syncs its folder by it).
    const std::string path = name;
    if ((flags & SQLITE_OPEN_MAIN_JOURNAL) != 0 && EndsWith(path, kJournal)) {
        const std::string store = StoreOf(path, kJournal);
        return (flags & SQLITE_OPEN_CREATE) != 0
                   ? OpenNewJournal(below, name, store, path, file, flags, outFlags)
                   : OpenHotJournal(below, name, store, path, file, flags, outFlags);
    }
    if ((flags & SQLITE_OPEN_WAL) != 0 && EndsWith(path, kLog)) {
        return OpenLog(below, name, StoreOf(path, kLog), path, file, flags, outFlags);
    }
    const std::optional<FileId> id = IdOf(path);
    if ((flags & SQLITE_OPEN_MAIN_DB) == 0 || !id) {
        return below->xOpen(below, name, file, flags, outFlags);
    }
    const int rc = OpenWrapped(below, name, file, flags, outFlags, false);
    if (rc == SQLITE_OK) {
        Of(file).store = *id;
        Layer& layer = TheLayer();
        std::lock_guard<std::mutex> lock(layer.mutex);
        ++layer.counters[*id].open;
        layer.openStores.emplace(path, file);
    }
    return rc;
}

int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    sqlite3_vfs* below = BelowVfs();
    const int rc = below->xAccess(below, name, flags, out);
    if (rc != SQLITE_OK || *out == 0 || flags != SQLITE_ACCESS_EXISTS || name == nullptr) {
        return rc;
    }
    const std::string path = name;
    Layer& layer = TheLayer();
    if (EndsWith(path, kLog)) {
        if (!MadeHere(&Layer::ownLogs, IdOf(path))) {
            // Found or not, SQLite reads the store as it is, without the log.
            SetAside(StoreOf(path, kLog), {kLog, kLogIndex}, strings::Load(StringId::kNoOwnLog));
            *out = 0;
        }
    } else if (EndsWith(path, kJournal)) {
        // A journal that is not the store's and could not be moved is as good as none.
        const std::optional<FileId> id = IdOf(path);
        std::lock_guard<std::mutex> lock(layer.mutex);
        if (id && layer.leftAlone.contains({path, *id})) {
            *out = 0;
        }
    }
    return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    sqlite3_vfs* below = BelowVfs();
    if (name == nullptr) {
        return below->xDelete(below, name, syncDir);
    }
    const std::string path = name;
    const bool journal = EndsWith(path, kJournal);
    const bool log = EndsWith(path, kLog);
    const std::optional<FileId> id = IdOf(path);
    if ((!journal && !log) || !id) {
        return below->xDelete(below, name, syncDir);
    }
    Layer& layer = TheLayer();
    const bool own = MadeHere(journal ? &Layer::ownJournals : &Layer::ownLogs, id);
    const std::string store = StoreOf(path, journal ? kJournal : kLog);
    std::string why;
    if (!own) {
        why = journal ? JudgeJournalFile(store, path) : strings::Load(StringId::kNoOwnLog);
    }
    if (why.empty()) {
        const int rc = below->xDelete(below, name, syncDir);
        std::lock_guard<std::mutex> lock(layer.mutex);
        (journal ? layer.ownJournals : layer.ownLogs).erase(*id);
        return rc;
    }
    // SQLite deletes the journal or log it finds beside an empty file; one that is not the
    // store's is somebody's data, kept rather than deleted.
    if (journal) {
        SetAside(store, {kJournal}, why);
    } else {
        SetAside(store, {kLog, kLogIndex}, why);
    }
    return SQLITE_OK;
}

int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    sqlite3_vfs* below = BelowVfs();
    return below->xFullPathname(below, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    sqlite3_vfs* below = BelowVfs();
    return below->xDlOpen(below, name);
}
void DlError(sqlite3_vfs*, int size, char* out) {
    sqlite3_vfs* below = BelowVfs();
    below->xDlError(below, size, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    sqlite3_vfs* below = BelowVfs();
    return below->xDlSym(below, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
    sqlite3_vfs* below = BelowVfs();
    below->xDlClose(below, handle);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
    sqlite3_vfs* below = BelowVfs();
    return below->xRandomness(below, size, out);
}
int Sleep(sqlite3_vfs*, int microseconds) {
    sqlite3_vfs* below = BelowVfs();
    return below->xSleep(below, microseconds);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    sqlite3_vfs* below = BelowVfs();
    return below->xCurrentTime(below, out);
}
int GetLastError(sqlite3_vfs*, int size, char* out) {
    sqlite3_vfs* below = BelowVfs();
    return below->xGetLastError != nullptr ? below->xGetLastError(below, size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    sqlite3_vfs* below = BelowVfs();
    if (below->iVersion >= 2 && below->xCurrentTimeInt64 != nullptr) {
        return below->xCurrentTimeInt64(below, out);
    }
    double now = 0;
    const int rc = below->xCurrentTime(below, &now);
    *out = static_cast<sqlite3_int64>(now * 86400000.0);
    return rc;
}

std::string Canonical(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return path;
    }
    char folder[PATH_MAX];
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    if (::realpath(parent.c_str(), folder) == nullptr) {
        return path;
    }
    return std::string(folder) + path.substr(slash);
}

}  // namespace

const char* StoreFileLayer() {
    static const bool made = [] {
        sqlite3_initialize();
        Layer& layer = TheLayer();
        layer.base = sqlite3_vfs_find(nullptr);
        sqlite3_vfs& vfs = layer.vfs;
        vfs.iVersion = 2;
        vfs.szOsFile = static_cast<int>(sizeof(LayerFile)) + layer.base->szOsFile + kRoomBelow;
        vfs.mxPathname = layer.base->mxPathname;
        vfs.zName = kLayerName;
        vfs.xOpen = Open;
        vfs.xDelete = Delete;
        vfs.xAccess = Access;
        vfs.xFullPathname = FullPathname;
        vfs.xDlOpen = DlOpen;
        vfs.xDlError = DlError;
        vfs.xDlSym = DlSym;
        vfs.xDlClose = DlClose;
        vfs.xRandomness = Randomness;
        vfs.xSleep = Sleep;
        vfs.xCurrentTime = CurrentTime;
        vfs.xGetLastError = GetLastError;
        vfs.xCurrentTimeInt64 = CurrentTimeInt64;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    }();
    return made ? kLayerName : nullptr;
}

std::vector<SetAsideOutcome> TakeCompanionsSetAside(const std::string& storePath) {
    Layer& layer = TheLayer();
    {
        // Asked on the GUI thread after each of the history's writes: with nothing set aside the
        // name is not resolved, which would look at the profile's folder on its disk.
        std::lock_guard<std::mutex> lock(layer.mutex);
        if (layer.setAside.empty()) {
            return {};
        }
    }
    const std::string canonical = Canonical(storePath);
    std::lock_guard<std::mutex> lock(layer.mutex);
    std::vector<SetAsideOutcome> taken;
    std::erase_if(layer.setAside, [&](SetAsideOutcome& outcome) {
        if (outcome.companionOf != storePath && outcome.companionOf != canonical) {
            return false;
        }
        taken.push_back(std::move(outcome));
        return true;
    });
    return taken;
}

StoreChange StoreChangedElsewhere(const StoreFileKey& file) {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> lock(layer.mutex);
    const FileId id{file.device, file.inode};
    const auto found = layer.counters.find(id);
    if (found == layer.counters.end()) {
        return StoreChange{};
    }
    StoreChange change = found->second.change;
    // A write of this process's own is noted as it goes; until it ends the header is not looked
    // at.
    const std::optional<uint32_t> now = found->second.writing > 0 ? std::nullopt : PeekCounter(id);
    if (now && found->second.known && *now != found->second.last) {
        change.changed = true;
        change.wentBack = change.wentBack || *now < found->second.last;
    }
    return change;
}

void TakeStoreAsItIsNow(const StoreFileKey& file) {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> lock(layer.mutex);
    const FileId id{file.device, file.inode};
    const auto found = layer.counters.find(id);
    if (found == layer.counters.end()) {
        return;
    }
    found->second.change = StoreChange{};
    if (const std::optional<uint32_t> now = PeekCounter(id)) {
        found->second.last = *now;
        found->second.known = true;
    }
}
