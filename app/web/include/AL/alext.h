// The web build's stand-in for OpenAL Soft's extension header: emscripten's OpenAL (over
// WebAudio) has no <AL/alext.h>, so the names the sound output uses are declared here. The
// output asks for each extension before using it.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#ifndef AL_SOURCE_SPATIALIZE_SOFT
#define AL_SOURCE_SPATIALIZE_SOFT 0x1214
#endif
typedef void (*LPALCDEVICEPAUSESOFT)(ALCdevice* device);
typedef void (*LPALCDEVICERESUMESOFT)(ALCdevice* device);
