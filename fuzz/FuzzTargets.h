// What the fuzzers feed a damaged file to, shared with the tests that replay every input that
// once failed: the scene loader (load, enter, a few frames) and the input timeline reader (read,
// then drive a few frames of an empty scene). Each returns normally for any bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hf::fuzz {

void SceneFile(const std::uint8_t* data, std::size_t size);
void InputFile(const std::uint8_t* data, std::size_t size);

}  // namespace hf::fuzz
