// The settings store: a map owned by the main thread, a dirty map it shares with a write-behind
// worker, and the SQLite file that worker commits to, one transaction per commit.
#include "engine/store/SettingsStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <utility>

namespace hf {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Value = SettingsStore::Value;

struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept {
        return std::hash<std::string_view>{}(key);
    }
};
using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

// Stored in kv.type: never renumber.
enum ValueType : int { kInt = 0, kFloat = 1, kString = 2 };
// A row's type is written as the variant's index.
static_assert(std::is_same_v<std::variant_alternative_t<kInt, Value>, int> &&
              std::is_same_v<std::variant_alternative_t<kFloat, Value>, float> &&
              std::is_same_v<std::variant_alternative_t<kString, Value>, std::string>);
constexpr int kSchemaVersion = 1;

// A failing disk is retried less eagerly than the normal write-behind.
constexpr std::chrono::milliseconds kRetryDelay{2000};
// Another running copy of the game may hold the write lock for a moment.
constexpr int kBusyTimeoutMs = 1000;

bool SameValue(const Value& slot, int value) {
    const int* held = std::get_if<int>(&slot);
    return held && *held == value;
}
// Bitwise, so that a NaN set twice is not a change and -0.0 after 0.0 is one.
bool SameValue(const Value& slot, float value) {
    const float* held = std::get_if<float>(&slot);
    return held && std::bit_cast<uint32_t>(*held) == std::bit_cast<uint32_t>(value);
}
bool SameValue(const Value& slot, std::string_view value) {
    const std::string* held = std::get_if<std::string>(&slot);
    return held && *held == value;
}

void Assign(Value& slot, int value) {
    slot = value;
}
void Assign(Value& slot, float value) {
    slot = value;
}
void Assign(Value& slot, std::string_view value) {
    if (std::string* held = std::get_if<std::string>(&slot)) {
        held->assign(value);  // keeps the capacity a string setting already has
        return;
    }
    slot.emplace<std::string>(value);
}

Value MakeValue(int value) {
    return value;
}
Value MakeValue(float value) {
    return value;
}
Value MakeValue(std::string_view value) {
    return std::string(value);
}

struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbPtr = std::unique_ptr<sqlite3, DbClose>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

StmtPtr Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    return StmtPtr(stmt);
}

// Runs a statement to completion; answers the SQLite result code.
int Run(sqlite3_stmt* stmt) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Exec(sqlite3* db, const char* sql) {
    StmtPtr stmt = Prepare(db, sql);
    if (!stmt) return sqlite3_errcode(db);
    return Run(stmt.get());
}

// The first column of the first row, as text; `rc` tells whether the query ran.
std::string QueryText(sqlite3* db, const char* sql, int& rc) {
    StmtPtr stmt = Prepare(db, sql);
    if (!stmt) {
        rc = sqlite3_errcode(db);
        return {};
    }
    rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) return {};
    rc = SQLITE_OK;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    return text ? text : "";
}

// quick_check reports many lines; the log gets one, cut short.
std::string OneLine(std::string text) {
    constexpr size_t kMaxLength = 160;
    for (char& ch : text) {
        if (ch == '\n') ch = ' ';
    }
    if (text.size() > kMaxLength) text = text.substr(0, kMaxLength) + "...";
    return text;
}

// What opening found: a usable file, a file that is not ours to read (moved aside), or a
// folder or disk that does not let us in right now (retried later, nothing moved).
enum class Found { kUsable, kBad, kUnavailable };
struct OpenResult {
    Found found;
    std::string reason;
};

OpenResult Failure(sqlite3* db, int rc, const char* what) {
    std::string reason = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return {Found::kBad, reason};
    return {Found::kUnavailable, reason};
}

bool HasExpectedLayout(sqlite3* db) {
    static constexpr const char* kColumns[] = {"key", "type", "ival", "fval", "sval"};
    StmtPtr info = Prepare(db, "SELECT name FROM pragma_table_info('kv') ORDER BY cid");
    if (!info) return false;
    size_t n = 0;
    while (sqlite3_step(info.get()) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0));
        if (n >= std::size(kColumns) || !name || std::string_view(name) != kColumns[n]) {
            return false;
        }
        ++n;
    }
    return n == std::size(kColumns);
}

OpenResult Load(sqlite3* db, ValueMap& into) {
    StmtPtr rows = Prepare(db, "SELECT key, type, ival, fval, sval FROM kv");
    if (!rows) return Failure(db, sqlite3_errcode(db), "reading");
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt* r = rows.get();
        std::string key(reinterpret_cast<const char*>(sqlite3_column_blob(r, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(r, 0)));
        switch (sqlite3_column_int(r, 1)) {
            case kInt:
                into[std::move(key)] = sqlite3_column_int(r, 2);
                break;
            case kFloat:
                into[std::move(key)] = static_cast<float>(sqlite3_column_double(r, 3));
                break;
            case kString: {
                const void* text = sqlite3_column_blob(r, 4);
                auto size = static_cast<size_t>(sqlite3_column_bytes(r, 4));
                into[std::move(key)] =
                    text ? std::string(static_cast<const char*>(text), size) : std::string();
                break;
            }
            default:
                break;  // a type this build does not know: left out rather than misread
        }
    }
    if (rc != SQLITE_DONE) {
        into.clear();
        return Failure(db, rc, "reading");
    }
    return {Found::kUsable, {}};
}

// Opens `path` and checks it is a sound store (creating the table in a new file). With `into`,
// also reads every row into it.
OpenResult OpenChecked(const std::string& path, DbPtr& out, ValueMap* into) {
    std::error_code ec;
    fs::path file(path);
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) return {Found::kUnavailable, "cannot create its folder: " + ec.message()};
    }
    fs::file_status status = fs::status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        return {Found::kBad, "not a regular file"};
    }

    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    DbPtr db(raw);
    if (rc != SQLITE_OK) return Failure(db.get(), rc, "opening");
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // Until the file has passed every check nothing is written to it, not even by the
    // checkpoint that closing runs, so a bad file is moved aside exactly as it was found.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    std::string check = QueryText(db.get(), "PRAGMA quick_check", rc);
    if (rc != SQLITE_OK) return Failure(db.get(), rc, "checking");
    if (check != "ok") return {Found::kBad, "quick_check: " + OneLine(check)};

    std::string version = QueryText(db.get(), "PRAGMA user_version", rc);
    if (rc != SQLITE_OK) return Failure(db.get(), rc, "checking");
    std::string tables = QueryText(db.get(), "SELECT count(*) FROM sqlite_master", rc);
    if (rc != SQLITE_OK) return Failure(db.get(), rc, "checking");

    if (version != "0" || tables != "0") {
        if (version != std::to_string(kSchemaVersion) || !HasExpectedLayout(db.get())) {
            return {Found::kBad, "not a settings table (schema version " + version + ")"};
        }
    }

    std::string mode = QueryText(db.get(), "PRAGMA journal_mode=WAL", rc);
    if (rc != SQLITE_OK) return Failure(db.get(), rc, "opening");
    if (mode != "wal") return {Found::kUnavailable, "the file system does not allow WAL mode"};
    // NORMAL: in WAL mode a commit has been written into the WAL file (the kernel's page cache)
    // when COMMIT returns, and only checkpoints are synced. A killed process loses nothing the
    // kernel already has; only a power cut or kernel crash can take back the last commits, and
    // even then the file reopens to an earlier commit, never a torn one. FULL would add an fsync
    // per commit to guard against power loss, which settings do not need.
    rc = Exec(db.get(), "PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) return Failure(db.get(), rc, "opening");

    if (version == "0" && tables == "0") {
        // A new file: both statements in one transaction, so a kill cannot leave a table
        // without its version.
        static constexpr const char* kCreate[] = {
            "BEGIN IMMEDIATE",
            "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, "
            "fval REAL, sval TEXT) WITHOUT ROWID",
            "PRAGMA user_version=1",
            "COMMIT",
        };
        for (const char* sql : kCreate) {
            rc = Exec(db.get(), sql);
            if (rc != SQLITE_OK) return Failure(db.get(), rc, "creating the table");
        }
    }

    if (into) {
        OpenResult loaded = Load(db.get(), *into);
        if (loaded.found != Found::kUsable) return loaded;
    }
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    out = std::move(db);
    return {Found::kUsable, {}};
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Renames a bad file, with its WAL and shared-memory siblings, to "<path>.corrupt-<unix time>".
// Never overwrites an earlier one: rename() would silently replace it.
bool MoveAside(const std::string& path, std::string& aside, std::string& error) {
    static constexpr const char* kSiblings[] = {"-wal", "-shm"};
    const std::string base = path + ".corrupt-" + std::to_string(std::time(nullptr));
    aside = base;
    for (int n = 1; Exists(aside) || Exists(aside + "-wal") || Exists(aside + "-shm"); ++n) {
        aside = base + "." + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* suffix : kSiblings) {
        if (!Exists(path + suffix)) continue;
        // A WAL left behind would be replayed into the fresh file that takes this name.
        fs::rename(path + suffix, aside + suffix, ec);
        if (ec) {
            error = "moved the file but not its " + std::string(suffix) + ": " + ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace

// Where the toolchain has no threads (the web build without shared memory), the commits run on
// the main thread instead of a worker: at once where the worker would be woken for a flush, and
// from CommitDue once the delay after a change has passed.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWorkerThread = false;
#else
constexpr bool kWorkerThread = true;
#endif

struct SettingsStore::Impl {
    // Main thread only.
    ValueMap values;

    // Shared with the worker, under `mu`.
    std::mutex mu;
    std::condition_variable workCv;  // the worker waits here for changes, flushes and the stop
    std::condition_variable doneCv;  // Flush waits here for its commit
    ValueMap pending;                // keys changed since the last commit that took them
    bool eraseAll = false;           // a DeleteAll not yet committed; applies before `pending`
    Clock::time_point commitAt;      // when the pending changes are due
    uint64_t flushWanted = 0;
    uint64_t flushDone = 0;
    bool flushOk = true;
    bool stop = false;

    // Worker only, once it has started (the constructor uses them before).
    const std::string& path;
    const LogSink& log;
    DbPtr db;
    StmtPtr begin, commit, rollback, upsert, eraseRows;
    ValueMap inflight;  // the batch being committed; kept to reuse its buckets
    bool failing = false;

    std::thread worker;
    bool inlineCommits = false;  // no worker: the main thread commits (see kWorkerThread)
    std::atomic<std::uint64_t> commits{0};

    bool Active() const { return inlineCommits || worker.joinable(); }

    Impl(const std::string& p, const LogSink& l) : path(p), log(l) {}

    void Log(const std::string& line) const {
        if (log) log(line);
    }

    // Opens the file, moving a bad one aside once. On failure `why` says what went wrong.
    bool Open(ValueMap* into, std::string& why) {
        OpenResult result = OpenChecked(path, db, into);
        if (result.found == Found::kBad) {
            db.reset();
            std::string aside, error;
            if (!MoveAside(path, aside, error)) {
                why = result.reason + ", and it could not be moved aside: " + error;
                return false;
            }
            Log("settings store: " + path + " is unreadable (" + result.reason + "); moved it to " +
                aside + " and started empty");
            result = OpenChecked(path, db, into);
        }
        if (result.found != Found::kUsable) {
            db.reset();
            why = result.reason;
            return false;
        }
        begin = Prepare(db.get(), "BEGIN IMMEDIATE");
        commit = Prepare(db.get(), "COMMIT");
        rollback = Prepare(db.get(), "ROLLBACK");
        upsert = Prepare(db.get(),
                         "INSERT OR REPLACE INTO kv(key, type, ival, fval, sval) "
                         "VALUES(?1, ?2, ?3, ?4, ?5)");
        eraseRows = Prepare(db.get(), "DELETE FROM kv");
        if (!begin || !commit || !rollback || !upsert || !eraseRows) {
            why = std::string("preparing statements: ") + sqlite3_errmsg(db.get());
            CloseDb();
            return false;
        }
        return true;
    }

    void CloseDb() {
        begin.reset();
        commit.reset();
        rollback.reset();
        upsert.reset();
        eraseRows.reset();
        db.reset();
    }

    void ReportFailure(const std::string& why) {
        if (failing) return;  // one line per outage, not one per retry
        failing = true;
        Log("settings store: cannot write " + path + " (" + why +
            "); keeping settings in memory and retrying");
    }

    void ReportSuccess() {
        if (!failing) return;
        failing = false;
        Log("settings store: writing " + path + " works again");
    }

    int WriteRow(const std::string& key, const Value& value) {
        sqlite3_stmt* s = upsert.get();
        sqlite3_clear_bindings(s);
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(s, 2, static_cast<int>(value.index()));
        if (const int* i = std::get_if<int>(&value)) sqlite3_bind_int(s, 3, *i);
        if (const float* f = std::get_if<float>(&value)) sqlite3_bind_double(s, 4, *f);
        if (const std::string* t = std::get_if<std::string>(&value)) {
            sqlite3_bind_text(s, 5, t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
        }
        return Run(s);
    }

    // One transaction: either every change in the batch lands or none does.
    bool Commit(bool eraseFirst) {
        std::string why;
        if (!db && !Open(nullptr, why)) {
            ReportFailure(why);
            return false;
        }
        if (!eraseFirst && inflight.empty()) {
            ReportSuccess();
            return true;
        }
        int rc = Run(begin.get());
        if (rc == SQLITE_OK && eraseFirst) rc = Run(eraseRows.get());
        for (auto it = inflight.begin(); rc == SQLITE_OK && it != inflight.end(); ++it) {
            rc = WriteRow(it->first, it->second);
        }
        if (rc == SQLITE_OK) rc = Run(commit.get());
        if (rc == SQLITE_OK) {
            ReportSuccess();
            ++commits;
            return true;
        }
        why = sqlite3_errmsg(db.get());
        if (!sqlite3_get_autocommit(db.get())) Run(rollback.get());
        ReportFailure(why);
        return false;
    }

    // Puts a failed batch back under `mu`, behind anything the main thread has changed since.
    void Requeue(bool eraseFirst) {
        commitAt = Clock::now() + kRetryDelay;
        if (eraseAll) {
            inflight.clear();  // a later DeleteAll already covers the whole batch
            return;
        }
        pending.merge(inflight);  // keeps pending's newer value where both have the key
        inflight.clear();
        eraseAll = eraseFirst;
    }

    void RunWorker() {
        std::unique_lock lock(mu);
        for (;;) {
            bool dirty = eraseAll || !pending.empty();
            bool asked = flushWanted != flushDone;
            if (stop && !dirty && !asked) return;
            if (!stop && !asked) {
                if (!dirty) {
                    workCv.wait(lock);
                    continue;
                }
                if (Clock::now() < commitAt) {
                    workCv.wait_until(lock, commitAt);
                    continue;
                }
            }
            // Taking the whole dirty map at once, between two of the main thread's sets, is
            // what makes every commit a state the game actually had.
            inflight.swap(pending);
            bool eraseFirst = std::exchange(eraseAll, false);
            uint64_t ticket = flushWanted;
            lock.unlock();
            bool ok = Commit(eraseFirst);
            if (ok) inflight.clear();
            lock.lock();
            if (!ok) Requeue(eraseFirst);
            flushDone = ticket;
            flushOk = ok;
            doneCv.notify_all();
            if (stop && !ok) return;  // quitting on a failing disk: the outage is logged
        }
    }

    // Main thread, without a worker: one pass of the worker's loop, committing what is dirty.
    bool CommitInline() {
        inflight.swap(pending);
        bool eraseFirst = std::exchange(eraseAll, false);
        bool ok = Commit(eraseFirst);
        if (ok)
            inflight.clear();
        else
            Requeue(eraseFirst);
        flushOk = ok;
        return ok;
    }

    // Main thread: hands a changed key to the worker.
    template <typename T>
    void MarkDirty(std::string_view key, T value) {
        std::lock_guard lock(mu);
        bool wasClean = !eraseAll && pending.empty();
        auto it = pending.find(key);
        if (it != pending.end()) {
            Assign(it->second, value);
        } else {
            pending.emplace(std::string(key), MakeValue(value));
        }
        if (!wasClean) return;
        commitAt = Clock::now() + kCommitDelay;
        workCv.notify_one();
    }

    // Main thread: asks for a commit now without waiting for it.
    void CommitSoon() {
        if (inlineCommits) {
            CommitInline();
            return;
        }
        std::lock_guard lock(mu);
        ++flushWanted;
        workCv.notify_one();
    }

    // Main thread: asks for a commit now and waits for it.
    bool CommitNow() {
        if (inlineCommits) return CommitInline();
        std::unique_lock lock(mu);
        uint64_t ticket = ++flushWanted;
        workCv.notify_one();
        doneCv.wait(lock, [&] { return flushDone >= ticket; });
        return flushOk;
    }
};

namespace {

// Main thread: updates the map; answers the entry when the value or its type changed.
template <typename T>
const std::pair<const std::string, Value>* Update(ValueMap& values, std::string_view key, T value) {
    auto it = values.find(key);
    if (it == values.end()) return &*values.emplace(std::string(key), MakeValue(value)).first;
    if (SameValue(it->second, value)) return nullptr;
    Assign(it->second, value);
    return &*it;
}

}  // namespace

SettingsStore::SettingsStore(std::string path, LogSink log)
    : path_(std::move(path)), log_(std::move(log)), impl_(std::make_unique<Impl>(path_, log_)) {
    if (path_.empty()) return;
    std::string why;
    if (!impl_->Open(&impl_->values, why)) impl_->ReportFailure(why);
    if (!kWorkerThread) {
        impl_->inlineCommits = true;
        return;
    }
    impl_->worker = std::thread([impl = impl_.get()] { impl->RunWorker(); });
}

SettingsStore::~SettingsStore() {
    if (impl_->inlineCommits) impl_->CommitNow();
    if (!impl_->worker.joinable()) return;
    {
        std::lock_guard lock(impl_->mu);
        impl_->stop = true;
    }
    impl_->workCv.notify_one();
    impl_->worker.join();
}

int SettingsStore::GetInt(std::string_view key) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return 0;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : 0;
}

float SettingsStore::GetFloat(std::string_view key) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return 0.0f;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : 0.0f;
}

std::string SettingsStore::GetString(std::string_view key) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return {};
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string();
}

void SettingsStore::SetInt(std::string_view key, int value) {
    const auto* entry = Update(impl_->values, key, value);
    if (!entry) return;
    if (impl_->Active()) impl_->MarkDirty(key, value);
    if (observer_.onWrite) observer_.onWrite(entry->first, entry->second);
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    // SQLite keeps NaN as NULL and the file cannot hold infinity: a value that could not come
    // back is refused, and the key keeps what it had.
    if (!std::isfinite(value)) {
        if (log_)
            log_("settings store: not storing " +
                 std::string(std::isnan(value) ? "NaN" : "infinity") + " under \"" +
                 std::string(key) + "\"; the key keeps its value");
        return;
    }
    const auto* entry = Update(impl_->values, key, value);
    if (!entry) return;
    if (impl_->Active()) impl_->MarkDirty(key, value);
    if (observer_.onWrite) observer_.onWrite(entry->first, entry->second);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    const auto* entry = Update(impl_->values, key, value);
    if (!entry) return;
    if (impl_->Active()) impl_->MarkDirty(key, value);
    if (observer_.onWrite) observer_.onWrite(entry->first, entry->second);
}

void SettingsStore::DeleteAllBut(const std::function<bool(std::string_view key)>& keep) {
    if (keep)
        std::erase_if(impl_->values, [&](const auto& entry) { return !keep(entry.first); });
    else
        impl_->values.clear();
    if (observer_.onEraseAll) observer_.onEraseAll();
    if (!impl_->Active()) return;
    {
        std::lock_guard lock(impl_->mu);
        // The erase applies before `pending`: the kept keys are written again in its commit.
        impl_->pending = impl_->values;
        impl_->eraseAll = true;
    }
    impl_->CommitNow();
}

bool SettingsStore::Flush() {
    if (!impl_->Active()) return true;
    return impl_->CommitNow();
}

void SettingsStore::CommitSoon() {
    if (impl_->Active()) impl_->CommitSoon();
}

void SettingsStore::CommitDue() {
    Impl& impl = *impl_;
    if (!impl.inlineCommits || (!impl.eraseAll && impl.pending.empty())) return;
    if (Clock::now() < impl.commitAt) return;
    impl.CommitInline();
}

std::uint64_t SettingsStore::CommitCount() const {
    return impl_->commits.load();
}

std::map<std::string, SettingsStore::Value, std::less<>> SettingsStore::Snapshot() const {
    return {impl_->values.begin(), impl_->values.end()};
}

std::string DefaultStorePath() {
    static constexpr const char* kTail = "/hushfall/settings.db";
    // Relative values are ignored, as the XDG base directory rules ask.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return data + std::string(kTail);
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return home + std::string("/.local/share") + kTail;
    const passwd* user = getpwuid(getuid());
    if (user && user->pw_dir && user->pw_dir[0] != '\0') {
        return user->pw_dir + std::string("/.local/share") + kTail;
    }
    return {};
}

const char* SettingsStore::TypeName(const Value& value) {
    return value.index() == 0 ? "int" : value.index() == 1 ? "float" : "string";
}

nlohmann::json SettingsStore::ValueJson(const Value& value) {
    return std::visit([](const auto& x) { return nlohmann::json(x); }, value);
}

void SettingsStore::Dump(nlohmann::json& dump) const {
    nlohmann::json store = nlohmann::json::object();
    for (auto& [key, value] : Snapshot())
        store[key] = {{"type", TypeName(value)}, {"value", ValueJson(value)}};
    dump["store"] = std::move(store);
}

}  // namespace hf
