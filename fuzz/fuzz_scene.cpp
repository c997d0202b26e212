// libFuzzer entry for scene files (make fuzz).
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hf::fuzz::SceneFile(data, size);
    return 0;
}
