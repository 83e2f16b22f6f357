/*
 * Folds a scene and loose values into one running hash: a float becomes its 32 bits, widened to
 * 64, so all input reaches the hash as eight-byte integers, and the order of the Add calls shapes
 * the result.
 */
#include "engine/core/state_hash.h"

#include "engine/core/bit_cast.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

#include <fmt/format.h>


namespace engine {

void StateHash::Add(std::int64_t value) { _hash.Add(&value, sizeof value); }

// The bit pattern, not the value: -0 and 0 differ, as do two NaNs with other payloads.
void StateHash::Add(float value) { Add(static_cast<std::int64_t>(engine::BitCast<std::uint32_t>(value))); }

void StateHash::AddScene(const Engine& engine) {
    std::int64_t count = 0;
    engine.ForEachObject([&](const GameObject* o) {
        const Transform& t = *o->transform();
        // The cast picks the integer overload; a bare bool would be ambiguous between the two
        // Adds.
        Add(static_cast<std::int64_t>(o->activeSelf()));
        const Vec3 p = t.localPosition();
        const Quat r = t.localRotation();
        const Vec3 s = t.localScale();
        const Vec3 w = t.position();
        for (float v : {p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z, w.x, w.y, w.z}) Add(v);
        ++count;
        return false;
    });
    Add(count);
}

std::string StateHash::hex() const { return fmt::format("{:016x}", value()); }

}  // namespace engine
