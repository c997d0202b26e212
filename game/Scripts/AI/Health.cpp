// The health meter.
#include "Scripts/AI/Health.h"

#include <algorithm>
#include <string>

#include "Scripts/PlayerController/PlayerController.h"
#include "engine/core/Check.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/ui/Widgets.h"

using namespace hf;

// Keeps health as a whole number and shows it as a text and a bar. Damage and new values both pass
// through setHealth, which changes the number and the text at once but only moves the bar's
// target; the frame update then glides the bar there and turns the meter to the player. The
// widgets are found on start by their place among the children, so the order of those children
// matters.
HF_DEFINE_COMPONENT(Health, Component)

void Health::Describe(TypeBuilder<Health>& t) {
    t.HF_FIELD(maxHealth)
        .Doc("the full health")
        .HF_FIELD(currentHealth)
        .Doc("health left; its owner acts when it reaches 0")
        .HF_FIELD(healthSlider)
        .Doc("the bar that shows the health")
        .HF_FIELD(healthText)
        .Doc("the text that shows the health")
        .HF_FIELD(targetHealth)
        .Doc("where the bar glides to")
        .HF_OP(GetDamage)
        .Doc("takes damage off a living meter, never below 0")
        .HF_OP(GetHill)
        .Doc("sets a new health value for a living meter")
        .HF_OP(ShowHealth)
        .Doc("rewrites the health text");
}

void Health::OnStart() {
    // The layout: a panel as the first child, holding the bar first and the text second.
    const auto& top = gameObject().children();
    const GameObject* panel = top.empty() ? nullptr : top[0];
    if (panel) {
        const auto& parts = panel->children();
        // Replaces whatever the scene stored in the field, even with null when the child has no
        // Slider. If there is no such child, the stored reference stays.
        if (parts.size() > 0) healthSlider = parts[0]->GetComponent<Slider>();
        if (parts.size() > 1) healthText = parts[1]->GetComponent<RtlLabel>();
    }
    if (!healthSlider || !healthText)
        Log::Content("Health on \"" + gameObject().path() +
                     "\" misses its bar or its text (first child's first and second child); "
                     "the numbers still count");
    if (Slider* s = healthSlider.get()) {
        s->SetMaxValue(static_cast<float>(maxHealth));
        s->SetValue(static_cast<float>(currentHealth));
    }
    ShowHealth();
    // The target starts at the current value so that the bar rests until the first change,
    // whatever target the scene stored.
    targetHealth = static_cast<float>(currentHealth);
}

// With the bar at 100 and the target at 50, the first frame asks for 95 and the second for 90.5,
// so the steps shrink as the gap closes.
void Health::OnFrame() {
    // A fixed tenth of the gap per frame, on purpose not scaled by the frame time.
    if (Slider* s = healthSlider.get()) s->GlideValue(s->value + (targetHealth - s->value) * 0.1f);

    // The scene is searched only while the reference is empty.
    if (!player_) player_ = scene().FindComponent<PlayerController>();
    // Without a player the meter keeps its orientation.
    if (const PlayerController* p = player_.get()) transform().LookAt(p->transform().position());
}

void Health::GetDamage(int damage) {
    if (currentHealth <= 0) return;
    setHealth(currentHealth - damage);
}

// The argument is the new health, not an amount to add: at 40, a call with 25 leaves 25. Zero or
// less empties the meter, after which further calls do nothing.
void Health::GetHill(int Hill) {
    // A meter at 0 stays there: only a direct write of the fields revives it.
    if (currentHealth <= 0) return;
    setHealth(Hill);  // no upper bound: above maxHealth is kept and shown
}

void Health::ShowHealth() {
    if (RtlLabel* label = healthText.get())
        label->SetText(std::to_string(currentHealth) + "/" + std::to_string(maxHealth));
}

// The floor of 0 matters to owners such as AiHealth, which compare the health with exactly 0.
void Health::setHealth(int value) {
    currentHealth = std::max(value, 0);
    targetHealth = static_cast<float>(currentHealth);
    ShowHealth();
}

// Looks at the children by the same positions as OnStart instead of at the two fields, which
// OnStart fills in.
void Health::Check(CheckReport& report) const {
    const auto& top = gameObject().children();
    if (top.empty()) {
        report.Add(*this, "healthSlider",
                   "no panel (a first child holding the bar and the text): the meter shows "
                   "nothing");
        return;
    }
    const GameObject& panel = *top[0];
    const auto& parts = panel.children();
    if (parts.empty() || !parts[0]->GetComponent<Slider>())
        report.Add(*this, "healthSlider",
                   "the panel \"" + panel.name + "\" has no Slider as its first child");
    // The size is tested first, so a panel with fewer than two children is reported without
    // reading past the end.
    if (parts.size() < 2 || !parts[1]->GetComponent<RtlLabel>())
        report.Add(*this, "healthText",
                   "the panel \"" + panel.name + "\" has no RtlLabel as its second child");
}
