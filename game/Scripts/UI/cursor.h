#pragma once

#include "engine/data/registry.h"

// The game's side of the system pointer, for the scene: a locked pointer is hidden, a free one
// shown.
class Cursor {
public:
    static void Lock(bool value);

    static void Register(engine::TypeBuilder<Cursor>& t);
};
