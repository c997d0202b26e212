// Replays of what a player did: a window run records, frame by frame, what its input latched
// (axes, buttons, keys and key-downs), the frame's time and the timeline lines its input wrote;
// the headless runner plays the file back frame for frame, so the run and its trace come out the
// same. The file format is documented in docs/input-format.md ("Replays").
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Input.h"

namespace hf {

class Engine;

// Installed after the input service (Engine::Service<InputRecorder>), so its BeginFrame sees
// what the input latched for the frame. Nothing is recorded until Open.
class InputRecorder final : public EngineService {
public:
    explicit InputRecorder(Engine& engine);
    ~InputRecorder() override;

    // Starts the file for the run's scene and seed; its first line, with the screen sizes the input
    // offers, is written as the first frame starts.
    bool Open(const std::string& path, const std::string& scene, std::uint64_t seed,
              std::string& error);
    void BeginFrame(Engine& engine) override;
    // A widget the player pressed on screen (a button's click, a slider's or a drop-down's new
    // value: {"widget": path, "click": true} / {"widget": path, "value": v}). Widgets act after a
    // frame is drawn, so it goes in the next frame's line, as what came before that frame.
    void WidgetPressed(nlohmann::json press);
    // The file so far, with the presses since the last frame as its closing line: a replay of it
    // ends where the run is now (the web page saves a recording this way while it plays).
    std::string Text();
    // False when any line could not be written.
    bool Close();

private:
    void writeHeader();
    std::string closingLine() const;

    Engine& engine_;
    std::string path_, scene_;
    std::uint64_t seed_ = 1;
    bool headerWritten_ = false;
    std::ofstream file_;
    int observer_ = 0;
    bool failed_ = false;
    std::vector<nlohmann::ordered_json> pendingLines_;         // "input" lines of this frame
    nlohmann::json pendingWidgets_ = nlohmann::json::array();  // pressed since the last frame
};

// Plays a recorded file: each frame reads back what the recording latched in that frame.
class ReplayInput final : public Input {
public:
    static std::unique_ptr<ReplayInput> FromFile(const std::string& path, std::string& error);

    const std::string& scene() const { return scene_; }
    std::uint64_t seed() const { return seed_; }
    std::size_t frames() const { return frames_.size(); }
    // The recorded time of frame `index` (from 0).
    float frameTime(std::size_t index) const { return frames_[index].dt; }
    // The widgets pressed before frame `index` (from 0) started; index frames() gives those
    // pressed after the last frame.
    const nlohmann::json& widgetsBefore(std::size_t index) const {
        return index < frames_.size() ? frames_[index].widgets : tailWidgets_;
    }

    void BeginFrame(Engine& engine) override;
    float GetAxis(std::string_view name) const override;
    bool GetButton(std::string_view name) const override;
    bool GetKey(KeyCode key) const override;
    bool GetKeyDown(KeyCode key) const override;
    bool AnyKey() const override;
    std::vector<Resolution> Resolutions() const override { return resolutions_; }

private:
    struct Frame {
        float dt = 0;
        std::vector<std::pair<std::string, float>> axes;
        std::vector<std::string> buttons;
        std::vector<KeyCode> keys, down;
        std::vector<nlohmann::ordered_json> lines;  // the input's own trace lines
        nlohmann::json widgets = nlohmann::json::array();
    };
    std::string scene_;
    std::uint64_t seed_ = 1;
    std::vector<Resolution> resolutions_;
    std::vector<Frame> frames_;
    nlohmann::json tailWidgets_ = nlohmann::json::array();
    const Frame* now_ = nullptr;
};

}  // namespace hf
