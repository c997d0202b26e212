#include "app/sound/OpenALOutput.h"

namespace hf {

std::unique_ptr<AudioOutput> MakeOpenALOutput(const std::string&, std::string& error) {
    error = "no sound device";
    return nullptr;
}

}  // namespace hf
