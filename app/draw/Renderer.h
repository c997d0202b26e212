// Draws the active scene with OpenGL 3.3 core (shaders also valid as OpenGL ES 3.0): mesh
// renderers with their materials, lights with the torch's shadow map, fog, sky and particles,
// seen from the main camera. It only reads scene state; headless runs never make one.
#pragma once

#include <memory>
#include <string>

namespace hf {

class Engine;

// What the last frame drew, for benchmarks: draw calls and triangles, all passes together.
struct RenderCounts {
    int drawCalls = 0;
    long long triangles = 0;
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Builds the GL objects; needs a current GL context. False, with `error`, when it cannot.
    bool Init(const std::string& contentDir, std::string& error);
    // Draws the engine's scene into the current framebuffer of `width` x `height` pixels,
    // at the engine's quality level.
    void Draw(Engine& engine, int width, int height);
    // Drops every GL object (before the context goes, or after it was lost).
    void Shutdown();
    // The last Draw's counts (zero before the first).
    RenderCounts lastFrame() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Draws one frame and waits until the GL has finished it: the seconds it took, for benchmarks.
double DrawFrameTimed(Renderer& renderer, Engine& engine, int width, int height);

}  // namespace hf
