// Settings store against real SQLite files: reading rules, persistence, bad files, disks that
// refuse writes, and a writer killed with SIGKILL at random moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "engine/store/SettingsStore.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
using Value = SettingsStore::Value;

// One folder per test: ctest runs the cases as parallel processes.
class TempDir {
public:
    // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer, and
    // path_ is taken from it only afterwards. Without a folder no test could go on, hence the
    // abort.
    TempDir() {
        std::string name = (fs::temp_directory_path() / "hf-store-XXXXXX").string();
        if (!mkdtemp(name.data())) std::abort();
        path_ = name;
    }
    // Gives the owner full rights again before deleting, since a test may end while a folder is
    // still read-only and its entries could not be removed then.
    ~TempDir() {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(path_, ec)) {
            if (entry.is_directory(ec)) {
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
            }
        }
        // The iterator visits only what lies below path_, so the top folder needs a call of its
        // own.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// The store may log from its worker thread.
class LogLines {
public:
    // The returned function holds a pointer to this object, so a LogLines must outlive the store
    // it is given to. The tests declare the log before the store for that reason.
    SettingsStore::LogSink Sink() {
        return [this](const std::string& line) {
            std::lock_guard lock(mu_);
            lines_.push_back(line);
        };
    }
    // Returns a copy made under the lock, so a test can look through the lines while the worker
    // adds more.
    std::vector<std::string> Lines() {
        std::lock_guard lock(mu_);
        return lines_;
    }

private:
    std::mutex mu_;
    std::vector<std::string> lines_;
};

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are in place for whoever opens the file next.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Closes its connection before returning, so the store under test later opens a file that nobody
// else holds. A failed assert in here leaves only this function, not the calling test.
void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    // On success error is still null, which sqlite3_free accepts.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Files that a bad store was moved to, without their -wal/-shm siblings.
std::vector<fs::path> AsideFiles(const std::string& storePath) {
    std::vector<fs::path> found;
    fs::path store(storePath);
    std::string prefix = store.filename().string() + ".corrupt-";
    for (const auto& entry : fs::directory_iterator(store.parent_path())) {
        std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start of the name, so this is
        // a prefix test.
        if (name.rfind(prefix, 0) != 0) continue;
        if (name.ends_with("-wal") || name.ends_with("-shm")) continue;
        found.push_back(entry.path());
    }
    return found;
}

// Checks the key through all three getters: the one for the stored type gives the value, the
// others their defaults. With 42 expected, GetInt gives 42, GetFloat 0 and GetString an empty
// string. At most one of the three pointers is set, and with nothing expected none is.
void ExpectReads(const SettingsStore& store, const std::string& key,
                 const std::optional<Value>& expected) {
    const int* i = expected ? std::get_if<int>(&*expected) : nullptr;
    const float* f = expected ? std::get_if<float>(&*expected) : nullptr;
    const std::string* s = expected ? std::get_if<std::string>(&*expected) : nullptr;
    EXPECT_EQ(store.GetInt(key), i ? *i : 0);
    EXPECT_EQ(store.GetFloat(key), f ? *f : 0.0f);
    EXPECT_EQ(store.GetString(key), s ? *s : "");
    auto snapshot = store.Snapshot();
    // Also rules out stray keys. It has to be an assert, as at() below throws when the key is
    // absent.
    ASSERT_EQ(snapshot.size(), expected ? 1u : 0u);
    if (expected) {
        EXPECT_EQ(snapshot.at(key), *expected);
    }
}

TEST(SettingsStoreTest, ReadsEachTypeOnlyAsItselfBeforeAndAfterReopen) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::function<void(SettingsStore&)> write;
        std::optional<Value> expected;
    };
    // The s suffix keeps the full length of the string with the NUL, five characters; a plain
    // literal would be cut off after the second. The cases that write twice check that the later
    // type fully replaces the earlier one, so after 7 and then "7" GetInt must give 0.
    const Case cases[] = {
        {"missing key", [](SettingsStore&) {}, std::nullopt},
        {"int", [](SettingsStore& s) { s.SetInt("k", 42); }, 42},
        {"int extremes", [](SettingsStore& s) { s.SetInt("k", INT_MIN); }, INT_MIN},
        {"float", [](SettingsStore& s) { s.SetFloat("k", 0.1f); }, 0.1f},
        {"string", [](SettingsStore& s) { s.SetString("k", "dusk"); }, "dusk"s},
        {"string with quotes and a NUL", [](SettingsStore& s) { s.SetString("k", "a'\0\"b"s); },
         "a'\0\"b"s},
        {"int replaced by string",
         [](SettingsStore& s) {
             s.SetInt("k", 7);
             s.SetString("k", "7");
         },
         "7"s},
        {"string replaced by float",
         [](SettingsStore& s) {
             s.SetString("k", "x");
             s.SetFloat("k", 2.5f);
         },
         2.5f},
        {"float replaced by int",
         [](SettingsStore& s) {
             s.SetFloat("k", 2.5f);
             s.SetInt("k", 3);
         },
         3},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file for each case, so no value from an earlier one can satisfy a check.
        std::string path = dir.File("case" + std::to_string(n++) + ".db");
        {
            // The inner block destroys this store before the file is opened again, so the second
            // round of checks reads what was saved and not what was in memory.
            SettingsStore store(path);
            c.write(store);
            SCOPED_TRACE("in memory");
            ExpectReads(store, "k", c.expected);
        }
        SettingsStore reopened(path);
        SCOPED_TRACE("after reopen");
        ExpectReads(reopened, "k", c.expected);
    }
}

TEST(SettingsStoreTest, ObserverSeesOnlyChanges) {
    // The steps run in order on one store, and each relies on the value left by the one before;
    // moving or dropping a step changes what the next should report.
    struct Step {
        const char* what;
        std::function<void(SettingsStore&)> act;
        std::vector<std::string> events;
    };
    const float nan = std::nanf("");
    // A change of type counts as a change even when the number is equal: int 2 followed by float
    // 2.0 is reported. After a delete-all the old value counts as new again.
    const Step steps[] = {
        {"new key", [](SettingsStore& s) { s.SetInt("k", 1); }, {"k=1"}},
        {"same int", [](SettingsStore& s) { s.SetInt("k", 1); }, {}},
        {"other int", [](SettingsStore& s) { s.SetInt("k", 2); }, {"k=2"}},
        {"same number as a float", [](SettingsStore& s) { s.SetFloat("k", 2.0f); }, {"k=2.0f"}},
        {"same float", [](SettingsStore& s) { s.SetFloat("k", 2.0f); }, {}},
        // The file could not give NaN or infinity back: both are refused, the key unchanged.
        {"NaN and infinity",
         [nan](SettingsStore& s) {
             s.SetFloat("k", nan);
             s.SetFloat("k", std::numeric_limits<float>::infinity());
             // 2.0 was set two steps earlier, so this shows that neither refused write touched the
             // key.
             EXPECT_EQ(s.GetFloat("k"), 2.0f);
         },
         {}},
        {"string", [](SettingsStore& s) { s.SetString("k", "2"); }, {"k='2'"}},
        {"same string", [](SettingsStore& s) { s.SetString("k", "2"); }, {}},
        {"delete all", [](SettingsStore& s) { s.DeleteAll(); }, {"erase all"}},
        {"value it had before delete all",
         [](SettingsStore& s) { s.SetString("k", "2"); },
         {"k='2'"}},
    };
    TempDir dir;
    SettingsStore store(dir.File("settings.db"));
    std::vector<std::string> events;
    store.setObserver({
        .onWrite =
            [&](const std::string& key, const Value& value) {
                std::ostringstream out;
                out << key << '=';
                if (const int* i = std::get_if<int>(&value)) out << *i;
                if (const float* f = std::get_if<float>(&value)) {
                    // to_string gives "2.000000"; its first three characters and the f make
                    // "2.0f", which sets a float apart from the int 2. The cut suits only values
                    // with one digit before the point.
                    out << (std::isnan(*f) ? "nan" : std::to_string(*f).substr(0, 3)) << 'f';
                }
                if (const std::string* s = std::get_if<std::string>(&value))
                    out << '\'' << *s << '\'';
                events.push_back(out.str());
            },
        .onEraseAll = [&] { events.push_back("erase all"); },
    });
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        events.clear();
        step.act(store);
        // Compared as soon as the action returns, so the observer must have been called within the
        // setter and not later from the worker.
        EXPECT_EQ(events, step.events);
    }
}

TEST(SettingsStoreTest, DestroyCommitsAndCreatesMissingFolders) {
    TempDir dir;
    std::string path = dir.File("share/hushfall/settings.db");
    {
        // Neither folder above the file exists yet. No Flush is called in this block either, so
        // the values reach the file only if the destructor commits them or the worker already has.
        SettingsStore store(path);
        store.SetInt("video.fov", 90);
        store.SetFloat("audio.master", 0.75f);
        store.SetString("input.layout", "azerty");
    }
    SettingsStore reopened(path);
    EXPECT_EQ(reopened.GetInt("video.fov"), 90);
    EXPECT_EQ(reopened.GetFloat("audio.master"), 0.75f);
    EXPECT_EQ(reopened.GetString("input.layout"), "azerty");
}

// A second store on the same file sees exactly what has been committed so far.
TEST(SettingsStoreTest, FlushAndDeleteAllCommitBeforeReturning) {
    TempDir dir;
    std::string path = dir.File("settings.db");
    SettingsStore store(path);
    store.SetInt("a", 1);
    store.SetString("b", "two");
    ASSERT_TRUE(store.Flush());
    {
        SettingsStore other(path);
        EXPECT_EQ(other.GetInt("a"), 1);
        EXPECT_EQ(other.GetString("b"), "two");
    }
    // No Flush follows: the second store opened below must find the file empty on the strength of
    // DeleteAll alone.
    store.DeleteAll();
    EXPECT_TRUE(store.Snapshot().empty());
    {
        SettingsStore other(path);
        EXPECT_TRUE(other.Snapshot().empty());
    }
    store.SetInt("after", 3);
    ASSERT_TRUE(store.Flush());
    SettingsStore other(path);
    // Exactly one key shows that the later commit did not bring back a or b.
    EXPECT_EQ(other.Snapshot().size(), 1u);
    EXPECT_EQ(other.GetInt("after"), 3);
}

// A new game keeps the player's settings: the erase and the kept keys are one commit, each kept
// key with its type, a change to a kept key not yet committed included.
TEST(SettingsStoreTest, DeleteAllButKeepsTheChosenKeysInTheEraseCommit) {
    TempDir dir;
    std::string path = dir.File("settings.db");
    SettingsStore store(path);
    store.SetInt("keep.quality", 2);
    store.SetFloat("keep.volume", 0.25f);
    store.SetString("keep.name", "left");
    store.SetInt("coins", 400);
    store.SetString("scene", "Cabin");
    ASSERT_TRUE(store.Flush());
    store.SetFloat("keep.volume", 0.5f);  // not committed yet
    store.SetInt("door", 1);
    int erased = 0, written = 0;
    store.setObserver({.onWrite = [&](const std::string&, const Value&) { ++written; },
                       .onEraseAll = [&] { ++erased; }});
    store.DeleteAllBut([](std::string_view key) { return key.starts_with("keep."); });
    EXPECT_EQ(erased, 1);
    EXPECT_EQ(written, 0) << "the kept keys are not written again";
    const std::map<std::string, Value, std::less<>> kept = {
        {"keep.quality", 2}, {"keep.volume", 0.5f}, {"keep.name", std::string("left")}};
    EXPECT_EQ(store.Snapshot(), kept);
    SettingsStore other(path);  // what the file holds once DeleteAllBut has returned
    EXPECT_EQ(other.Snapshot(), kept);
}

TEST(SettingsStoreTest, WorkerCommitsWithoutBeingAsked) {
    TempDir dir;
    std::string path = dir.File("settings.db");
    SettingsStore store(path);
    store.SetInt("a", 5);
    // Not a timing check: a generous bound so a worker that never commits fails instead of hanging.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Each pass opens a fresh store on the file, so it sees only committed data. The temporary is
    // gone before the sleep, so the file is not held open by it while the worker gets its turn.
    while (SettingsStore(path).GetInt("a") != 5) {
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the worker never committed";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(SettingsStoreTest, EmptyPathKeepsEverythingInMemory) {
    SettingsStore store("");
    store.SetInt("a", 1);
    // With no file behind the store there is nothing that can fail to be written, and Flush counts
    // that as success.
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(store.GetInt("a"), 1);
    store.DeleteAll();
    EXPECT_TRUE(store.Snapshot().empty());
}

TEST(SettingsStoreTest, BadFileIsMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const std::string& path) {
             std::string garbage;
             // A fixed pattern, so a failure can be repeated: the bytes start 0, 37, 74 and wrap
             // at 251, which makes the eighth 259 - 251 = 8.
             for (int i = 0; i < 3000; ++i) garbage += static_cast<char>(i * 37 % 251);
             WriteBytes(path, garbage);
         }},
        {"another program's database",
         [](const std::string& path) {
             // This is a healthy SQLite file. It must be moved aside because of what it holds, not
             // because it cannot be read.
             RunSql(path,
                    "CREATE TABLE scores(name TEXT, points INTEGER);"
                    "INSERT INTO scores VALUES('ana', 10);");
         }},
        {"a kv table of another layout",
         [](const std::string& path) {
             // The table is called kv and user_version is set, yet the columns differ, so a check
             // of the name alone would let this file through.
             RunSql(path,
                    "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT);"
                    "PRAGMA user_version=1;");
         }},
        {"damaged pages",
         [](const std::string& path) {
             {
                 // The block closes the store first, so the bytes read below come from a finished
                 // file. The values alone take 300 * 200 = 60,000 bytes, well over the 12,288 that
                 // the size check asks for.
                 SettingsStore store(path);
                 for (int i = 0; i < 300; ++i) {
                     store.SetString("key" + std::to_string(i), std::string(200, 'v'));
                 }
             }
             std::string bytes = ReadBytes(path);
             ASSERT_GT(bytes.size(), 3u * 4096);
             // Overwrites bytes 4096 to 12287 and leaves the start alone, so the file still has a
             // valid SQLite header and the damage shows only further in.
             std::fill(bytes.begin() + 4096, bytes.begin() + 3 * 4096, '\xab');
             WriteBytes(path, bytes);
         }},
        {"a folder",
         [](const std::string& path) {
             // The folder is not empty, so it cannot simply be removed to make room; its content
             // has to survive the move.
             fs::create_directory(path);
             WriteBytes(fs::path(path) / "inside", "kept");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("settings.db");
        c.make(path);
        bool folder = fs::is_directory(path);
        // Taken before the store sees the file, to prove later that moving it aside changed no
        // byte.
        std::string original = folder ? "" : ReadBytes(path);
        LogLines log;
        {
            SettingsStore store(path, log.Sink());
            EXPECT_TRUE(store.Snapshot().empty());
            std::vector<fs::path> aside = AsideFiles(path);
            // An assert, because aside[0] is used right after it.
            ASSERT_EQ(aside.size(), 1u);
            if (folder) {
                EXPECT_EQ(ReadBytes(aside[0] / "inside"), "kept");
            } else {
                EXPECT_EQ(ReadBytes(aside[0]), original);
            }
            std::vector<std::string> lines = log.Lines();
            ASSERT_EQ(lines.size(), 1u);
            // One event is one line, so text taken into the message must not bring a line break
            // with it.
            EXPECT_EQ(lines[0].find('\n'), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(aside[0].string()), std::string::npos) << lines[0];
            store.SetInt("fresh", 1);
            EXPECT_TRUE(store.Flush());
        }
        // Uses the same log, so the counts below cover both openings: the replacement file must be
        // accepted without a second message or a second file set aside.
        SettingsStore reopened(path, log.Sink());
        EXPECT_EQ(reopened.GetInt("fresh"), 1);
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(AsideFiles(path).size(), 1u);
    }
}

// A folder the store cannot write into: values live on in memory, Flush says so, one log line,
// and once the folder is usable again the next commit writes everything.
struct Blocker {
    const char* name;
    // True when the block rests on folder permissions, which do not bind root; the test is then
    // skipped for root.
    bool rootIgnoresIt;
    std::function<void(const TempDir&)> block;
    std::function<void(const TempDir&)> unblock;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter; otherwise it would
// show the raw bytes of the struct.
void PrintTo(const Blocker& blocker, std::ostream* out) {
    *out << blocker.name;
}

class SettingsStoreBlockedTest : public ::testing::TestWithParam<Blocker> {};

TEST_P(SettingsStoreBlockedTest, KeepsValuesInMemoryAndRecovers) {
    const Blocker& blocker = GetParam();
    if (blocker.rootIgnoresIt && geteuid() == 0) {
        GTEST_SKIP() << "running as root, which writes through folder permissions";
    }
    TempDir dir;
    std::string path = dir.File("game/settings.db");
    // Blocked before the store is made, so the very first opening of the file fails too, and the
    // constructor has to cope with that.
    blocker.block(dir);
    LogLines log;
    {
        SettingsStore store(path, log.Sink());
        store.SetInt("a", 1);
        store.SetString("b", "two");
        EXPECT_FALSE(store.Flush());
        // Replaces a value that has not been saved yet. The file must end up with 3, and the
        // reopened store checks that the earlier 1 was not what got written.
        store.SetInt("a", 3);
        EXPECT_FALSE(store.Flush());
        EXPECT_EQ(store.GetInt("a"), 3);
        EXPECT_EQ(store.GetString("b"), "two");
        std::vector<std::string> lines = log.Lines();
        // Two flushes have failed by now, but the cause is the same, so only one line is allowed.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];

        // The same store object has to recover; it is not opened again.
        blocker.unblock(dir);
        EXPECT_TRUE(store.Flush());
        // Leaves room for one more line, such as a note that saving works again, without requiring
        // it.
        EXPECT_LE(log.Lines().size(), 2u);
    }
    SettingsStore reopened(path);
    EXPECT_EQ(reopened.GetInt("a"), 3);
    EXPECT_EQ(reopened.GetString("b"), "two");
}

INSTANTIATE_TEST_SUITE_P(
    Blockers, SettingsStoreBlockedTest,
    ::testing::Values(
        Blocker{"ParentIsAFile", false,
                [](const TempDir& d) { WriteBytes(d.path() / "game", "a file, not a folder"); },
                [](const TempDir& d) { fs::remove(d.path() / "game"); }},
        Blocker{
            "ReadOnlyFolder", true,
            [](const TempDir& d) {
                fs::create_directory(d.path() / "game");
                // Read and execute without write: the folder can be listed and entered, but no
                // file can be created in it.
                fs::permissions(d.path() / "game", fs::perms::owner_read | fs::perms::owner_exec);
            },
            [](const TempDir& d) { fs::permissions(d.path() / "game", fs::perms::owner_all); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A full disk, made with a file size limit (which binds root too): the WAL cannot grow.
TEST(SettingsStoreTest, FullDiskKeepsValuesLogsOnceAndRetries) {
    TempDir dir;
    std::string path = dir.File("settings.db");
    LogLines log;
    SettingsStore store(path, log.Sink());
    // Opened and committed before the limit comes down, so the database already exists and the
    // failure falls on a later write.
    store.SetInt("before", 1);
    ASSERT_TRUE(store.Flush());

    rlimit normal{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &normal), 0);
    rlimit tight = normal;
    // Only the soft limit is lowered. The hard limit stays as it was, which lets the process raise
    // the soft one again afterwards.
    tight.rlim_cur = 1;
    // By default SIGXFSZ ends the process. When it is ignored, a write past the limit fails with
    // an error the store can handle.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    // Nothing is asserted until the limit is lifted: a failure report could not be written.
    store.SetInt("during", 2);
    // Results are kept in variables and checked once the limit is lifted.
    bool firstFlush = store.Flush();
    // The key changes from int to string between two failed commits, so the retry has to write the
    // newest value and type.
    store.SetString("during", "three");
    bool secondFlush = store.Flush();
    size_t linesWhileFull = log.Lines().size();
    setrlimit(RLIMIT_FSIZE, &normal);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(firstFlush);
    EXPECT_FALSE(secondFlush);
    EXPECT_EQ(linesWhileFull, 1u);
    EXPECT_EQ(store.GetString("during"), "three");
    EXPECT_TRUE(store.Flush());
    EXPECT_LE(log.Lines().size(), 2u);
    // Opened while the first store is still alive, so what it reads was put there by the Flush
    // above and not by a destructor.
    SettingsStore other(path);
    EXPECT_EQ(other.GetInt("before"), 1);
    EXPECT_EQ(other.GetString("during"), "three");
}

TEST(SettingsStoreTest, DefaultPathFollowsXdgDataHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* expected;
    };
    // Only an absolute XDG_DATA_HOME is used; when it is unset or relative, the path falls back to
    // .local/share under HOME.
    const Case cases[] = {
        {"/data", "/data/hushfall/settings.db"},
        {"", "/home/ana/.local/share/hushfall/settings.db"},
        {nullptr, "/home/ana/.local/share/hushfall/settings.db"},
        {"relative/dir", "/home/ana/.local/share/hushfall/settings.db"},
    };
    // The expected paths are built on this HOME. The change affects the whole process and is not
    // undone.
    setenv("HOME", "/home/ana", 1);
    for (const Case& c : cases) {
        // The unset case has a null pointer, which must not reach the trace as text.
        SCOPED_TRACE(c.xdg ? c.xdg : "unset");
        if (c.xdg) {
            setenv("XDG_DATA_HOME", c.xdg, 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        EXPECT_EQ(DefaultStorePath(), c.expected);
    }
}

// The crash test's child: reopens the store, completes the generation it found, then writes
// generation after generation until it is killed. In each generation it sets a, b, c to g and s
// to the decimal text of g, in that order. `flushEvery` 0 leaves all commits to the worker;
// otherwise it flushes after every so many generations and reports each flushed g on `report`.
[[noreturn]] void WriteGenerationsUntilKilled(const std::string& path, int flushEvery, int report) {
    SettingsStore store(path);
    // Starts at the a it found and not one above it, because the last writer may have died
    // halfway. With a=8 and b, c, s at 7, it writes generation 8 again in full before going on to
    // 9.
    for (int g = store.GetInt("a");; ++g) {
        store.SetInt("a", g);
        store.SetInt("b", g);
        store.SetInt("c", g);
        store.SetString("s", std::to_string(g));
        // Zero is tested first, as it would otherwise be a division by zero. With 7, flushes come
        // at g = 7, 14 and so on.
        if (flushEvery == 0 || g % flushEvery != 0) continue;
        // _exit ends the forked child without running the exit handlers or flushing the output
        // buffers it copied from the test process. The codes 2 and 3 appear in the parent's status
        // message and tell a failed flush from a failed report.
        if (!store.Flush()) _exit(2);
        // Sent only after Flush has returned true, so each number in the pipe stands for a
        // committed generation.
        if (write(report, &g, sizeof g) != sizeof g) _exit(3);
    }
}

// What a reopened store must look like after the writer was killed at any moment.
//
// A commit takes the whole dirty map in one step between two of the main thread's sets, and
// writes it in one transaction, so the file always holds a state the writer's memory really
// passed through. Those states are, for some g, a prefix of (a, b, c, s) at g and the rest at
// g - 1: a >= b >= c >= s >= a - 1. A torn transaction, a mix of two commits, or a commit that
// dropped a key set before its snapshot would leave some key ahead of one set before it, or two
// generations apart. Besides: s is the exact text of a number (only such were written); nothing
// goes back from what an earlier reopen saw; and nothing is older than the last generation the
// writer reported flushed, since s is set last and Flush returned after committing it.
struct Generations {
    int a = 0, b = 0, c = 0, s = 0;
};

void ExpectConsistent(const SettingsStore& store, const Generations& before, int lastFlushed,
                      Generations& now) {
    // s starts at -1 and is filled in by the parse below; the other three are read as plain ints.
    now = {store.GetInt("a"), store.GetInt("b"), store.GetInt("c"), -1};
    std::string text = store.GetString("s");
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), now.s);
    // Three checks, since from_chars accepts a number followed by other text: "12x" fails because
    // end stops early, and "007" fails because 7 prints back differently.
    ASSERT_TRUE(error == std::errc() && end == text.data() + text.size() &&
                std::to_string(now.s) == text)
        << "s is \"" << text << "\"";
    SCOPED_TRACE(::testing::Message() << "a=" << now.a << " b=" << now.b << " c=" << now.c
                                      << " s=" << now.s << " last flushed=" << lastFlushed);
    // For example, a=8 b=8 c=7 s=7 passes, as the writer was between b and c. a=8 b=7 c=8 fails on
    // the order, and a=9 with s=7 fails because the keys are two generations apart.
    EXPECT_TRUE(now.a >= now.b && now.b >= now.c && now.c >= now.s && now.s >= now.a - 1)
        << "a state the writer never had";
    EXPECT_TRUE(now.a >= before.a && now.b >= before.b && now.c >= before.c && now.s >= before.s)
        << "went back from what the previous reopen saw";
    // Greater is fine: the worker may have committed further generations after the last one
    // reported.
    EXPECT_GE(now.s, lastFlushed) << "lost a completed Flush";
}

TEST(SettingsStoreTest, KilledWriterAlwaysReopensToACommittedState) {
    constexpr int kKills = 40;
    TempDir dir;
    std::string path = dir.File("settings.db");
    {
        // Gives the first check valid text in s even if the first writer dies before committing
        // anything. The block also closes this store, so no SQLite connection or worker thread of
        // the parent is alive at the fork.
        SettingsStore seed(path);
        seed.SetInt("a", 0);
        seed.SetInt("b", 0);
        seed.SetInt("c", 0);
        seed.SetString("s", "0");
    }
    std::random_device device;
    unsigned seed = device();
    // Puts the seed in each failure message, so the same series of delays can be used again.
    SCOPED_TRACE(::testing::Message() << "random seed " << seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayMs(5, 300);
    const int flushCadences[] = {0, 1, 7};

    Generations seen;
    int lastFlushed = 0;
    for (int run = 0; run < kKills; ++run) {
        SCOPED_TRACE(::testing::Message() << "run " << run);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The runs take turns: run 0 leaves commits to the worker, run 1 flushes each generation,
        // run 2 each seventh, and run 3 starts over.
        int flushEvery = flushCadences[run % std::size(flushCadences)];
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            // Does not return, so the child cannot fall through into the parent's half of the
            // loop.
            WriteGenerationsUntilKilled(path, flushEvery, fds[1]);
        }
        // The parent must drop its copy of the write end, or the read loop below would wait
        // forever for an end of file.
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child makes sure it is gone, and its file locks with it, before the
        // store is opened again.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself, status " << status;
        int flushed = 0;
        // What the child wrote stays in the pipe after its death. The loop empties it and stops at
        // end of file, now that both write ends are closed.
        while (read(fds[0], &flushed, sizeof flushed) == sizeof flushed) {
            // Carried over from run to run: a generation flushed in an earlier run must still be
            // there after later kills, including runs that report nothing.
            lastFlushed = std::max(lastFlushed, flushed);
        }
        close(fds[0]);

        LogLines log;
        SettingsStore reopened(path, log.Sink());
        // Recovery from a kill must be silent. A bad file that gets moved aside logs a line, so a
        // message here would point to lost data.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
        Generations now;
        ExpectConsistent(reopened, seen, lastFlushed, now);
        // A failed assert inside ExpectConsistent only leaves that function, so the test has to
        // stop here itself; later runs would start from a state already known to be wrong.
        if (HasFailure()) return;
        seen = now;
    }
    // Without this the lastFlushed check could pass for nothing, since comparing with 0 proves
    // little.
    EXPECT_GT(lastFlushed, 0) << "no writer got as far as a Flush";
}

}  // namespace
}  // namespace hf
