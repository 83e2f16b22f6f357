#pragma once

#include "engine/render/renderer.h"

#include <cstdint>

namespace engine {

// The GPU copy of an asset made by one renderer: remembers which renderer (by serial, so a
// later renderer at the same address never sees a stale handle) and whether the CPU data has
// changed since the upload.
template <typename Handle>
struct GpuCopy {
    Handle handle;
    std::uint64_t rendererSerial = 0;
    bool stale = true;

    // The live renderer that made the copy and still holds it, or null.
    [[nodiscard]] Renderer* owner() const {
        return rendererSerial != 0 && handle.valid() ? Renderer::FindBySerial(rendererSerial) : nullptr;
    }
};

}  // namespace engine
