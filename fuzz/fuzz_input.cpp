// libFuzzer entry for input timelines (make fuzz).
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hf::fuzz::InputFile(data, size);
    return 0;
}
