#include "app/touch/TouchInput.h"

namespace hf {

TouchInput::TouchInput(Store* store) : store_(store) {}
TouchInput::~TouchInput() = default;
void TouchInput::SetScreen(int, int, float, bool) {}
void TouchInput::Handle(const SDL_Event&) {}
void TouchInput::ReleaseAll() {}
void TouchInput::BeginFrame(Engine&) {}
float TouchInput::GetAxis(std::string_view) const { return 0; }
bool TouchInput::GetButton(std::string_view) const { return false; }
bool TouchInput::GetKey(KeyCode) const { return false; }
bool TouchInput::GetKeyDown(KeyCode) const { return false; }
bool TouchInput::AnyKey() const { return false; }
void TouchInput::DrawControls(ImDrawList*) const {}

}  // namespace hf
