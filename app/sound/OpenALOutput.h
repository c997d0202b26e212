// The window's sound: OpenAL Soft plays every source at its object's position, heard from the
// listener on the active camera, with distance attenuation and the master volume on top; flat
// sources (music, the interface) play without position.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioOutput.h"

namespace hf {

// Opens the default device (or `deviceName`). Null, with `error`, when no device opens.
// SetPaused on the result pauses every voice and then the device's mixer.
std::unique_ptr<AudioOutput> MakeOpenALOutput(const std::string& deviceName, std::string& error);

struct OpenALOptions {
    // Stop the device's mixer while paused (the sources pause either way). OpenAL Soft's
    // wave-file writer rewrites its file from the top when its mixer restarts, so a test that
    // pauses it keeps the mixer running.
    bool pauseDevice = true;
};
std::unique_ptr<AudioOutput> MakeOpenALOutput(const std::string& deviceName, std::string& error,
                                              const OpenALOptions& options);

}  // namespace hf
