// Scene-wide fog and the sky material. Both live in RenderSettings, which puts them back to
// their defaults whenever a scene is left, and appear in the dump; every change goes through
// Fog and Sky, which trace it ("fog" {enabled, color, density}, "sky" {name, value}).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace hf {

class Engine;

class Fog {
public:
    static void SetEnabled(Engine& engine, bool on);
    static void SetColor(Engine& engine, Vec4 color);
    // Clamped to 0 and above.
    static void SetDensity(Engine& engine, float density);
    static void Set(Engine& engine, bool on, Vec4 color, float density);
    // The same on the current engine.
    static void SetEnabled(bool on);
    static void SetColor(Vec4 color);
    static void SetDensity(float density);
    static bool enabled();
    static Vec4 color();
    static float density();
};

// The sky material's float properties by name. "_Exposure" (the sky's brightness, 0 and
// above) is RenderSettings::skyExposure; other names log an error once and read as 0.
class Sky {
public:
    static void SetSkyFloat(Engine& engine, const std::string& name, float value);
    static float GetSkyFloat(Engine& engine, const std::string& name);
    static bool HasSkyFloat(const std::string& name);
    // The same on the current engine.
    static void SetSkyFloat(const std::string& name, float value);
    static float GetSkyFloat(const std::string& name);
};

// A scene's lighting: applies its fog and sky values to the engine when created; its
// operations change them later (a hook can fade fog in by steps).
class SceneLighting : public Component {
    HF_COMPONENT(SceneLighting)
public:
    static void Describe(TypeBuilder<SceneLighting>& t);

    bool fog = false;
    Vec4 fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.01f;
    float skyExposure = 1;
    Vec4 skyColor{0.32f, 0.38f, 0.48f, 1};

    void SetFog(bool on);
    void SetFogDensity(float density);
    void SetSkyExposure(float exposure);

    void OnCreate() override;
};

}  // namespace hf
