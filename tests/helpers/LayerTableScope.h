// Gives a test its own layer names and puts the previous ones back when the test ends, so
// cases run one after another in one process each see the table they set.
#pragma once

#include "engine/core/Layers.h"

namespace hf::test {

class LayerTableScope {
public:
    explicit LayerTableScope(LayerTable table) { Layers::SetTable(std::move(table)); }
    ~LayerTableScope() { Layers::SetTable(std::move(saved_)); }
    LayerTableScope(const LayerTableScope&) = delete;
    LayerTableScope& operator=(const LayerTableScope&) = delete;

private:
    LayerTable saved_ = Layers::Table();
};

}  // namespace hf::test
