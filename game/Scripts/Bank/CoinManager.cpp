// The coin balance.
#include "Scripts/Bank/CoinManager.h"

HF_DEFINE_COMPONENT(CoinManager, hf::Component)
