#pragma once

#include "engine/data/registry.h"

// The answer a tutorial check hands back: listeners of a Signal<BoolReference&> write `value`.
struct BoolReference {
    bool value = false;

    static void Register(engine::TypeBuilder<BoolReference>& t) { t.Name("BoolReference").Field("value", &BoolReference::value); }
};
