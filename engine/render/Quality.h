// What each quality level changes in the drawing: the one table the renderer reads, the
// settings menu names and the dump shows.
#pragma once

namespace hf {

struct QualitySettings {
    const char* name;
    float renderScale;  // the scene is drawn at this fraction of the window's size, then scaled up
    int shadowMapSize;  // the torch's shadow map, texels across
    int msaaSamples;    // 0: no multisampling
    float vignette;     // how much the screen's corners darken, 0 to 1
    float filmGrain;    // the grain's full swing in colour levels (0 to 1), strongest in the dark
};

inline constexpr QualitySettings kQualityLevels[] = {
    {"Low", 0.5f, 256, 0, 0.35f, 0.0f},
    {"Normal", 1.0f, 512, 0, 0.35f, 0.035f},
    {"High", 1.0f, 1024, 4, 0.35f, 0.035f},
};
inline constexpr int kQualityLevelCount = sizeof(kQualityLevels) / sizeof(kQualityLevels[0]);
static_assert(kQualityLevelCount == 3, "RenderSettings::qualityNames lists every level");

// The settings of `level`, clamped to the known levels.
inline const QualitySettings& QualityFor(int level) {
    if (level < 0) level = 0;
    if (level >= kQualityLevelCount) level = kQualityLevelCount - 1;
    return kQualityLevels[level];
}

}  // namespace hf
