// Keyboard use of the widgets.
#include "engine/ui/WidgetFocus.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"

namespace hf {

namespace {

bool Interactable(const Widget& w) {
    if (!w.enabled) return false;
    if (const auto* b = dynamic_cast<const Button*>(&w)) return b->interactable;
    if (const auto* s = dynamic_cast<const Slider*>(&w)) return s->interactable;
    if (const auto* d = dynamic_cast<const Dropdown*>(&w)) return d->interactable;
    return false;
}

// On show: active, under an enabled canvas, and pressable.
bool Shown(const Widget& w) {
    if (!Interactable(w) || !w.gameObject().activeInHierarchy()) return false;
    for (const GameObject* o = &w.gameObject(); o; o = o->parent())
        if (const Canvas* canvas = o->GetComponent<Canvas>()) return canvas->enabled;
    return false;
}

// Where the widget's centre lands on a 1280 x 720 screen at dp scale 1.
Vec2 Centre(const Widget& w) {
    const Vec2 screen(1280, 720);
    if (w.anchor == WidgetAnchor::Fill) return screen / 2.0f;
    const int index = static_cast<int>(w.anchor);
    const Vec2 f(static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f);
    const Vec2 size = glm::max(w.size, Vec2(0));
    return f * screen + w.position - f * size + size / 2.0f;  // as the painter lays it out
}

// The interactable widgets drawn now, in the order the painter draws them, then sorted into
// reading order: rows whose centres lie within 8 dp of each other read left to right.
std::vector<Widget*> Shown(const Scene& scene) {
    std::vector<Widget*> out;
    std::function<void(GameObject&, bool)> walk = [&](GameObject& o, bool canvasOn) {
        if (!o.activeInHierarchy()) return;
        if (const Canvas* canvas = o.GetComponent<Canvas>()) canvasOn = canvas->enabled;
        if (canvasOn)
            for (const auto& c : o.components())
                if (auto* w = dynamic_cast<Widget*>(c.get()); w && Interactable(*w))
                    out.push_back(w);
        for (GameObject* child : o.children()) walk(*child, canvasOn);
    };
    for (GameObject* root : scene.roots()) walk(*root, false);
    std::stable_sort(out.begin(), out.end(), [](const Widget* a, const Widget* b) {
        const Vec2 ca = Centre(*a), cb = Centre(*b);
        if (std::abs(ca.y - cb.y) > 8) return ca.y < cb.y;
        return ca.x < cb.x;
    });
    return out;
}

// A step of a slider: a twentieth of its range, at least one for whole numbers.
void Step(Slider& s, int direction) {
    float step = (s.maxValue - s.minValue) / 20;
    if (s.wholeNumbers) step = std::max(1.0f, std::round(step));
    s.SetValue(s.value + step * static_cast<float>(direction));
}

void Step(Dropdown& d, int direction, bool wrap) {
    const int count = static_cast<int>(d.options.size());
    if (count == 0) return;
    int next = d.value + direction;
    if (wrap) next = (next % count + count) % count;
    d.SetValue(std::clamp(next, 0, count - 1));
}

}  // namespace

void WidgetFocus::Frame(float, float) {
    const Input& input = scene_.engine().input();
    const bool up = input.GetKeyDown(KeyCode::UpArrow);
    const bool down = input.GetKeyDown(KeyCode::DownArrow);
    const bool left = input.GetKeyDown(KeyCode::LeftArrow);
    const bool right = input.GetKeyDown(KeyCode::RightArrow);
    const bool enter = input.GetKeyDown(KeyCode::Return);
    const bool back = input.GetKeyDown(KeyCode::Escape);
    if (!(up || down || left || right || enter || back)) {
        // A focus that went out of sight is let go of, so it never comes back unseen.
        if (focused_ && !Shown(*focused_)) focused_ = nullptr;
        return;
    }
    const std::vector<Widget*> shown = Shown(scene_);
    auto at = std::find(shown.begin(), shown.end(), focused_.get());
    if (at == shown.end()) focused_ = nullptr;

    if (back) {
        for (Widget* w : shown)
            if (auto* b = dynamic_cast<Button*>(w); b && w->gameObject().name == "Back") {
                b->Click();
                return;
            }
    }
    Widget* f = focused_.get();
    auto* slider = dynamic_cast<Slider*>(f);
    auto* dropdown = dynamic_cast<Dropdown*>(f);
    if ((left || right) && (slider || dropdown)) {
        if (slider) Step(*slider, right ? 1 : -1);
        if (dropdown) Step(*dropdown, right ? 1 : -1, false);
        return;
    }
    if (enter && f) {
        if (auto* b = dynamic_cast<Button*>(f)) b->Click();
        if (dropdown) Step(*dropdown, 1, true);
        return;
    }
    const bool next = down || right;
    const bool previous = up || left;
    if ((!next && !previous) || shown.empty()) return;
    if (!f) {
        focused_ = next ? shown.front() : shown.back();
        return;
    }
    const auto index = static_cast<std::size_t>(at - shown.begin());
    const std::size_t count = shown.size();
    focused_ = shown[next ? (index + 1) % count : (index + count - 1) % count];
}

void WidgetFocus::Dump(nlohmann::json& engineState) const {
    const Widget* f = focused_.get();
    engineState["widgetFocus"] = f ? nlohmann::json(f->gameObject().path()) : nlohmann::json();
}

}  // namespace hf
