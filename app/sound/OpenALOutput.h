// The window's sound: OpenAL Soft plays every source at its object's position, heard from the
// listener on the active camera, with distance attenuation and the master volume on top; flat
// sources (music, the interface) play without position.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioOutput.h"

namespace hf {

// Opens the default device (or `deviceName`). Null, with `error`, when no device opens.
std::unique_ptr<AudioOutput> MakeOpenALOutput(const std::string& deviceName, std::string& error);

}  // namespace hf
