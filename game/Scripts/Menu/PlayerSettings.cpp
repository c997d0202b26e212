// The player's settings among the store's keys.
#include "Scripts/Menu/PlayerSettings.h"

#include "engine/core/Store.h"

namespace PlayerSettings {

bool IsSetting(std::string_view key) {
    for (const char* setting :
         {"Quality", "AudioListener", "First Time", kResolutionWidth, kResolutionHeight})
        if (key == setting) return true;
    return key.starts_with("touch.") || key.starts_with("window.");
}

float Volume(const hf::Store& store) {
    // A missing key and a stored 0 read alike: the first-run mark tells a muted player from a
    // store that never had a volume.
    if (store.GetInt("First Time") != 1) return 1.0f;
    return store.GetFloat("AudioListener");
}

}  // namespace PlayerSettings
