// The cost of one headless widget frame (layout, right-to-left text, ImGui items and draw
// data) for a busy screen, and of putting one label's text in display order.
#include <benchmark/benchmark.h>

#include "app/Services.h"
#include "app/ui/UiContext.h"
#include "engine/ui/Bidi.h"
#include "engine/ui/Widgets.h"

namespace {

// A menu's worth of each widget, forty of everything, under one canvas.
void BM_WidgetFrameOf240Widgets(benchmark::State& state) {
    hf::AppEngine engine({});
    hf::Scene& scene = engine.NewScene("Bench");
    hf::GameObject* canvas = scene.Spawn("Canvas");
    canvas->AddComponent<hf::Canvas>();
    for (int i = 0; i < 40; ++i) {
        const hf::Vec2 at{static_cast<float>(i % 8) * 100, static_cast<float>(i / 8) * 120};
        auto place = [&](hf::Widget* w, float dy) {
            w->anchor = hf::WidgetAnchor::TopLeft;
            w->position = at + hf::Vec2(0, dy);
            w->size = {96, 18};
        };
        place(scene.Spawn("B", canvas)->AddComponent<hf::Button>(), 0);
        place(scene.Spawn("S", canvas)->AddComponent<hf::Slider>(), 20);
        place(scene.Spawn("D", canvas)->AddComponent<hf::Dropdown>(), 40);
        place(scene.Spawn("I", canvas)->AddComponent<hf::Image>(), 60);
        auto* t = scene.Spawn("T", canvas)->AddComponent<hf::Text>();
        t->text = "Score 1200";
        place(t, 80);
        auto* l = scene.Spawn("L", canvas)->AddComponent<hf::RtlLabel>();
        l->text = "בריאות 80/100";
        place(l, 100);
    }
    hf::UiContext ui(HUSHFALL_CONTENT_DIR, 2);
    for (auto _ : state) {
        ui.BeginFrame(1600, 1200, 1.0f / 60);
        ui.DrawWidgets(engine);
        benchmark::DoNotOptimize(ui.EndFrame());
    }
}
BENCHMARK(BM_WidgetFrameOf240Widgets)->Unit(benchmark::kMicrosecond);

void BM_BidiDisplayTextOfAMixedLine(benchmark::State& state) {
    const std::string line = "عدد 42 قطعة (שלום World) 3-5";
    for (auto _ : state) benchmark::DoNotOptimize(hf::BidiDisplayText(line));
}
BENCHMARK(BM_BidiDisplayTextOfAMixedLine);

}  // namespace
