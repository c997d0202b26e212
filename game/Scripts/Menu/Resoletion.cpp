// The resolution list.
#include "Scripts/Menu/Resoletion.h"

#include <string>
#include <vector>

#include "Scripts/Menu/PlayerSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"
#include "engine/ui/Widgets.h"

using namespace hf;

HF_DEFINE_COMPONENT(Resoletion, Component)

void Resoletion::Describe(TypeBuilder<Resoletion>& t) {
    t.HF_FIELD(resolutionDropdown)
        .Doc("the list of screen resolutions")
        .Needs("the resolution cannot be chosen")
        .HF_OP(OnResolutionChanged)
        .Doc("applies the resolution at this index of the list");
}

void Resoletion::OnStart() {
    Dropdown* list = resolutionDropdown.get();
    if (!list) {
        if (!ReportedAtLoad("resolutionDropdown"))
            Log::Content("Resoletion on \"" + gameObject().path() +
                         "\" has no resolutionDropdown: the resolution cannot be chosen");
        return;
    }
    list->ClearOptions();
    Input& input = engine().input();
    const std::vector<Resolution> resolutions = input.Resolutions();
    std::vector<std::string> texts;
    for (const Resolution& r : resolutions)
        texts.push_back(std::to_string(r.width) + " x " + std::to_string(r.height));
    list->AddOptions(texts);
    // The player's choice of an earlier run, as the quality is applied: set and shown. A choice
    // this screen does not list (another display) is left alone, and kept for the one that had it.
    const Store& store = engine().store();
    const int width = store.GetInt(PlayerSettings::kResolutionWidth);
    const int height = store.GetInt(PlayerSettings::kResolutionHeight);
    bool applied = false;
    for (std::size_t i = 0; i < resolutions.size(); ++i) {
        if (resolutions[i].width != width || resolutions[i].height != height) continue;
        input.SetResolution(width, height, input.fullScreen());
        list->SetValueWithoutNotify(static_cast<int>(i));
        applied = true;
        break;
    }
    // Nothing chosen yet (or a choice this screen does not list): the list shows the size the
    // screen has now, not its first entry, and sets nothing.
    const Resolution now = input.currentResolution();
    for (std::size_t i = 0; !applied && i < resolutions.size(); ++i)
        if (resolutions[i].width == now.width && resolutions[i].height == now.height) {
            list->SetValueWithoutNotify(static_cast<int>(i));
            break;
        }
    // The list may outlive this component (a removal): the reference then reads empty.
    list->AddListener([self = Ref<Resoletion>(this)](int index) {
        if (Resoletion* me = self.get()) me->OnResolutionChanged(index);
    });
}

void Resoletion::OnResolutionChanged(int index) {
    // Listed afresh: the screen's list may have changed since the options were built.
    Input& input = engine().input();
    const std::vector<Resolution> resolutions = input.Resolutions();
    if (index < 0 || index >= static_cast<int>(resolutions.size())) return;
    const Resolution& r = resolutions[static_cast<std::size_t>(index)];
    // The full-screen flag as it is now; the screen call names no refresh rate, so the
    // platform's default applies.
    input.SetResolution(r.width, r.height, input.fullScreen());
    Store& store = engine().store();
    store.SetInt(PlayerSettings::kResolutionWidth, r.width);
    store.SetInt(PlayerSettings::kResolutionHeight, r.height);
}
