#include "app/draw/Renderer.h"

namespace hf {

struct Renderer::State {};

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

bool Renderer::Init(const std::string&, std::string&) {
    state_ = std::make_unique<State>();
    return true;
}

void Renderer::Draw(Engine&, int, int) {}

void Renderer::Shutdown() { state_.reset(); }

}  // namespace hf
