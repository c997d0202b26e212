// Saving what the window shows as a PNG, for demos and for a person to look at after a test.
#pragma once

#include <string>

namespace hf {

// Reads the current GL framebuffer's `width` x `height` pixels (the back buffer, before the
// swap) and writes them to `path`, top row first. False, with `error`, when it cannot.
bool WriteFramebufferPng(const std::string& path, int width, int height, std::string& error);

}  // namespace hf
