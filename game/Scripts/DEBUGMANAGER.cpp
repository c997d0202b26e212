// The debug overlay.
#include "Scripts/DEBUGMANAGER.h"

#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"

HF_DEFINE_COMPONENT(DEBUGMANAGER, hf::Component)

void DEBUGMANAGER::Describe(hf::TypeBuilder<DEBUGMANAGER>& t) {
    // Class-wide values, in declared order.
    t.HF_STATIC(t).HF_STATIC(t2);
}

hf::Ref<hf::Text> DEBUGMANAGER::t;
hf::Ref<hf::Text> DEBUGMANAGER::t2;
