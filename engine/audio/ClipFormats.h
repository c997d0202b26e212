// The sound file formats clips are read from, behind ClipSamples: WAV through a reader of our
// own, Ogg Vorbis through stb_vorbis. Every error names the file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/audio/ClipSamples.h"

namespace hf {

// Receives decoded frames a block at a time: `count` frames of interleaved samples, full scale
// +-1, as many per frame as the file has channels.
using ClipFrameSink = std::function<void(const float* samples, std::size_t count)>;

// WAV: integer PCM of 8, 16, 24 or 32 bits, or 32-bit float; one or two channels.
bool ReadWavInfo(const std::string& path, ClipFileInfo& out, std::string& error);
bool DecodeWav(const std::string& path, ClipFileInfo& info, const ClipFrameSink& sink,
               std::string& error);

// Ogg Vorbis, one or two channels. Reading the info reads the stream's headers and its last page
// (for the length), never the audio between.
bool ReadVorbisInfo(const std::string& path, ClipFileInfo& out, std::string& error);
bool DecodeVorbis(const std::string& path, ClipFileInfo& info, const ClipFrameSink& sink,
                  std::string& error);

}  // namespace hf
