// The settings store: the game's only persistent data. A typed in-memory map that a write-behind
// worker commits to SQLite (WAL mode) shortly after each change, atomically, off the frame's path.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "engine/core/Store.h"

namespace hf {

class SettingsStore final : public Store {
public:
    using Value = std::variant<int, float, std::string>;

    // Called on the caller's thread: onWrite for every set that changes a key's value or type,
    // onEraseAll for DeleteAll and DeleteAllBut (the kept keys are not reported again).
    struct Observer {
        std::function<void(const std::string& key, const Value& value)> onWrite;
        std::function<void()> onEraseAll;
    };
    // Called on the constructing thread while the file is opened, later on the store's worker
    // thread (a failed or recovered commit); never from two threads at once.
    using LogSink = std::function<void(const std::string& line)>;

    // Opens (or creates) the store at `path`. An unreadable or corrupt file is moved aside to
    // "<path>.corrupt-<unix time>" with a log line, and the store starts empty. An empty path
    // keeps the store in memory only (nothing is written anywhere).
    explicit SettingsStore(std::string path, LogSink log = {});
    ~SettingsStore() override;  // commits what is pending, then stops the worker
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Reading rules: a missing key, or a key stored with another type, reads 0, 0.0 or "".
    int GetInt(std::string_view key) const override;
    float GetFloat(std::string_view key) const override;
    std::string GetString(std::string_view key) const override;

    // In-memory updates; the worker commits them within about `kCommitDelay`.
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;

    // Erases every key that `keep` does not keep and commits at once (before returning), the
    // erase and the kept keys in one transaction.
    void DeleteAllBut(const std::function<bool(std::string_view key)>& keep) override;

    // Commits what changed now and waits for it (scene load, going to the background, quit).
    // Returns false when the commit failed (the values stay in memory and are retried).
    bool Flush() override;
    // Asks the worker to commit what changed now, without waiting (a scene load: the frame
    // goes on while the disk works).
    void CommitSoon();
    // Where there is no worker thread (the web build), commits the changes whose delay has
    // passed; the frame loop calls it every frame. Does nothing where a worker commits.
    void CommitDue();
    // How many commits have reached the file: the web build copies the file to the browser's
    // storage whenever this moves.
    std::uint64_t CommitCount() const;

    // Every key with its value.
    std::map<std::string, Value, std::less<>> Snapshot() const;
    // A value's type as the dump and the trace name it ("int", "float", "string"), and the value
    // as JSON.
    static const char* TypeName(const Value& value);
    static nlohmann::json ValueJson(const Value& value);

    // As an engine service: a scene load commits without waiting, shutting down waits for the
    // commit, and the dump lists every key with its type and value under "store".
    void SceneChanging() override { CommitSoon(); }
    void Shutdown() override { Flush(); }
    void Dump(nlohmann::json& dump) const override;

    const std::string& path() const { return path_; }
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    static constexpr std::chrono::milliseconds kCommitDelay{200};

private:
    // Implementation is free to add members; keep the public surface above stable.
    struct Impl;
    std::string path_;
    LogSink log_;
    Observer observer_;
    std::unique_ptr<Impl> impl_;
};

// Where the store lives when nothing overrides it:
// $XDG_DATA_HOME/hushfall/settings.db, else ~/.local/share/hushfall/settings.db; empty (memory
// only) when no home folder is known.
std::string DefaultStorePath();

}  // namespace hf
