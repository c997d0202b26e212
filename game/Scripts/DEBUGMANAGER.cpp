// The debug overlay.
#include "Scripts/DEBUGMANAGER.h"

#include "engine/ui/Widgets.h"

HF_DEFINE_COMPONENT(DEBUGMANAGER, hf::Component)

hf::Ref<hf::Text> DEBUGMANAGER::t;
hf::Ref<hf::Text> DEBUGMANAGER::t2;
