/*
 * Multiplies the step onto the right of the local rotation each frame, which makes it turn about
 * the object's own axes.
 */
#include "game/Scripts/rotation.h"

#include "engine/core/transform.h"
#include "engine/math/quat.h"

void Rotation::OnFrame() {
    engine::Transform* self = transform();
    self->set_localRotation(self->localRotation() * engine::Quat::Euler(offset));
}

void Rotation::Register(engine::TypeBuilder<Rotation>& t) { t.Name("Rotation").Field("offset", &Rotation::offset); }

CROSSWIRE_REGISTER(Rotation)
