// The settings store as the game sees it: the game's only persistent data, a typed key-value
// map. A missing key, or a key stored with another type, reads 0, 0.0 or "". The app hands the
// engine the real one (engine/store: SQLite behind a write-behind worker).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Services.h"

namespace hf {

class Store : public EngineService {
public:
    virtual int GetInt(std::string_view key) const = 0;
    virtual float GetFloat(std::string_view key) const = 0;
    virtual std::string GetString(std::string_view key) const = 0;

    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    // Erases every key and commits at once.
    void DeleteAll() { DeleteAllBut({}); }
    // Erases every key for which `keep` is false (every key when `keep` is empty) and commits
    // at once: the erase and the kept keys go in one commit, so a killed process finds either
    // the store as it was or the kept keys alone, never the kept keys lost.
    virtual void DeleteAllBut(const std::function<bool(std::string_view key)>& keep) = 0;
    // Commits what changed now and waits for it; false when the commit failed (the values
    // stay in memory and are retried).
    virtual bool Flush() = 0;
};

}  // namespace hf
