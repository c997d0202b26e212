// Scripted input: a JSON timeline of input changes (by frame or by time) that also calls
// operations on scene objects, exactly as a bound hook would. Serves tests and the headless
// runner. The file format is documented in docs/input-format.md.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Input.h"

namespace hf {

// What a trace can say, for telling an "after" entry whose line can never come: every event
// that exists and, for fields with a fixed set of values (an enemy's state), those values.
// Empty sets are not consulted.
struct TraceVocabulary {
    std::set<std::string, std::less<>> events;
    std::map<std::string, std::map<std::string, std::set<std::string>>> values;  // event, field
};

class ScriptedInput final : public Input {
public:
    // Null and a message naming the file, the entry and the field on bad input.
    static std::unique_ptr<ScriptedInput> FromFile(const std::string& path, std::string& error);
    // The same for a file's text already read; `sourceName` names it in messages.
    static std::unique_ptr<ScriptedInput> FromText(const std::string& text,
                                                   const std::string& sourceName,
                                                   std::string& error);
    static std::unique_ptr<ScriptedInput> FromJson(const nlohmann::json& doc,
                                                   const std::string& sourceName,
                                                   std::string& error);
    ~ScriptedInput() override;

    void BeginFrame(Engine& engine) override;
    float GetAxis(std::string_view name) const override;
    bool GetButton(std::string_view name) const override;
    bool GetKey(KeyCode key) const override;
    bool GetKeyDown(KeyCode key) const override;
    bool AnyKey() const override;

    // Entries that the file alone shows can never fire, one line each naming the file and the
    // entry: an "after" that waits on its own "input" line (or on a chain of entries that comes
    // back to it), on an entry that does not exist, or on an event or a value the trace never
    // writes.
    std::vector<std::string> NeverFiring(const TraceVocabulary& vocabulary) const;
    // Looks that ran while the player could not turn (frozen by a menu, a cutscene, the tape
    // menu): each asked for a turn and the view never moved. One line per entry, for the end of
    // a run.
    std::vector<std::string> SwallowedLooks() const;

    // Tests may also drive it directly: held values persist until changed, and like timeline
    // entries they are latched when the next frame starts.
    void SetAxis(const std::string& name, float value);
    void SetButton(const std::string& name, bool held);
    void SetKey(KeyCode key, bool held);

private:
    ScriptedInput();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hf
