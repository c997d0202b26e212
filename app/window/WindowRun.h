// Playing a scene in a window: SDL2 for the window and events, an OpenGL 3.3 core context
// through libepoxy (OpenGL ES 3.0 on phones), vsync, a resizable high-DPI drawable. Each frame
// hands every event to the widgets and the touch controls, runs the engine's frame, then draws
// the scene, the widgets and the controls and swaps.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace hf {

class AppEngine;
class ImGuiLayer;
class TouchInput;

// How often the playing scene's file is looked at, in frames (a quarter second at 60 a second):
// in frames 0, 15, 30, ..., before the frame steps, so a save is played from the next look on.
inline constexpr std::uint64_t kSceneWatchFrames = 15;

struct WindowRun {
    std::string scene;
    std::string contentDir;
    std::string storePath;  // "" keeps the store in memory
    std::uint64_t seed = 1;
    // A scripted input file in place of the touch controls (demos).
    std::optional<std::string> inputFile;
    std::optional<std::uint64_t> frames;  // stop after this many frames
    // Frames count `dt` seconds each, as headless runs do, instead of the time that passed.
    bool fixedDt = false;
    double dt = 1.0 / 60.0;
    // Every `screenshotEvery` frames the window is saved as <screenshotsDir>/<scene>-<frame>.png,
    // the frame number zero-padded (ScreenshotFrame) so that a folder lists them in order.
    std::uint64_t screenshotEvery = 0;
    // And after each of these frames as <screenshotsDir>/<name>.png (a demo's moments).
    std::map<std::uint64_t, std::string> screenshotAt;
    std::string screenshotsDir;
    int width = 1280;
    int height = 720;
    std::optional<std::string> traceFile;
    std::set<std::string> traceEvents;
    // Records what the input latched each frame and the frame times (InputRecorder), for a
    // headless --replay.
    std::optional<std::string> recordFile;
    // For tests that act between frames as a designer would (saving a scene file) or look at
    // what a frame drew. `beforeFrame` runs at the top of each frame, before the scene file is
    // looked at and the engine steps; `drawn` once the frame is drawn, before the swap, with its
    // drawable current. Both get the frame's number, counted from 0.
    std::function<void(AppEngine&, std::uint64_t frame)> beforeFrame, drawn;
};

// Plays the run; returns the process's exit status: 0 after the run, 2 when there is no
// display or the layer, scene or input file does not load, 1 when a screenshot or the trace
// could not be written. Errors are one line on stderr.
int RunWindow(const WindowRun& run);

// A frame number as screenshot names carry it: at least six digits, and as many as the run's
// last frame has, so every name of one run has the same width and they sort by frame.
std::string ScreenshotFrame(std::uint64_t frame, std::optional<std::uint64_t> lastFrame);

// Hands every queued event, in order, to `widgets` and `touch` (either may be null). False
// once the queue held a quit request.
bool PumpEvents(ImGuiLayer* widgets, TouchInput* touch);

}  // namespace hf
