/*
 * Tells the type registry which physics fields, properties and entry points data can name, and how
 * body constraints are written in it. RegisterPhysicsTypes drives it: asking for each type's
 * reflection brings in that type's RegisterType overload, which fills the builder. Nearly
 * everything binds straight to a member; constraints go through a custom binding that turns a bit
 * set into flag names and back. The same call connects layer names in scenes to the physics
 * settings, so it has to come before any data is loaded.
 */
#include "engine/physics/physics_registration.h"
#include "engine/data/json.h"

#include "engine/core/layers.h"
#include "engine/data/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

#include <array>
#include <string_view>

namespace engine {
namespace {

// The constraint flags by name. The grouped names come first so a body frozen on every axis
// saves as ["FreezePosition"] rather than three entries.
struct ConstraintName {
    std::string_view name;
    // One flag or a union of several; Write emits the name only when all of these bits are set.
    uint32_t bits;
};
// Read and Write both work from this table alone, so a flag without an entry could not be named in
// data and would be dropped on saving.
constexpr std::array<ConstraintName, 9> kConstraintNames{{
    {"FreezeAll", kFreezeAll},
    {"FreezePosition", kFreezePosition},
    {"FreezeRotation", kFreezeRotation},
    {"FreezePositionX", kFreezePositionX},
    {"FreezePositionY", kFreezePositionY},
    {"FreezePositionZ", kFreezePositionZ},
    {"FreezeRotationX", kFreezeRotationX},
    {"FreezeRotationY", kFreezeRotationY},
    {"FreezeRotationZ", kFreezeRotationZ},
}};

// RigidBody.constraints is a bit set; in data it is a list of flag names
// (["FreezePositionY", "FreezeRotation"]), or the bits as a number.
class ConstraintsField final : public FieldBinding {
public:
    ConstraintsField() : FieldBinding("constraints") {}

    void Read(void* owner, const Json& j, DataReader& r) const override {
        uint32_t bits = 0;
        if (j.is_number_unsigned()) {
            bits = j.get<uint32_t>();
            // The flags occupy bits 1 to 6, so kFreezeAll is 126. The number 14 passes as the
            // three position axes, while 1 is refused because bit 0 is no flag.
            if ((bits & ~static_cast<uint32_t>(kFreezeAll)) != 0) r.Fail("not a set of constraint flags");
        } else if (j.is_array()) {
            for (size_t i = 0; i < j.size(); ++i) {
                DataReader::Scope s(r, i);
                if (!j[i].is_string()) r.Fail("expected a constraint name");
                const std::string& name = j[i].get_ref<const std::string&>();
                const ConstraintName* found = nullptr;
                for (const ConstraintName& c : kConstraintNames)
                    if (c.name == name) found = &c;
                // The line after this dereferences found, so the code relies on Fail not
                // returning.
                if (!found) r.Fail("'" + name + "' is not a constraint");
                // Names combine by OR, so repeats and overlaps such as FreezeAll with
                // FreezePositionX do no harm, and an empty list gives 0.
                bits |= found->bits;
            }
        } else {
            r.Fail("expected a list of constraint names");
        }
        // Assigned only once the whole value has been read; it replaces the old flags rather than
        // adding to them.
        Body(owner).constraints = bits;
    }

    Json Write(const void* owner, DataWriter&) const override {
        // Holds the bits not yet named. For 116 (position Y plus all rotation) FreezeAll and
        // FreezePosition do not fit, FreezeRotation takes 112, and the remaining 4 becomes
        // FreezePositionY.
        uint32_t left = Body(owner).constraints;
        Json out = Json::array();
        for (const ConstraintName& c : kConstraintNames) {
            if ((left & c.bits) == c.bits) {
                out.push_back(c.name);
                // Without this, a group's single axes would be listed again after the group.
                left &= ~c.bits;
            }
        }
        return out;
    }

    void Copy(void* dst, const void* src) const override {
        Body(dst).constraints = Body(src).constraints;
    }
    // The flags are plain bits that refer to no object, so a copy has nothing to redirect.
    void Remap(void*, const CopyMap&) const override {}

private:
    static RigidBody& Body(void* owner) { return *detail::OwnerCast<RigidBody>(owner); }
    static const RigidBody& Body(const void* owner) { return *detail::OwnerCast<RigidBody>(owner); }
};

}  // namespace

void RegisterType(TypeBuilder<Physics>& t) {
    t.Name("Physics").StaticEntryPoint("set_gravity", &Physics::set_gravity);
}

// The freezeRotation switch and the rotation flags in constraints are separate data: neither is
// derived from the other here.
void RegisterType(TypeBuilder<RigidBody>& t) {
    t.Name("RigidBody")
        .Field("mass", &RigidBody::mass)
        .Field("drag", &RigidBody::drag)
        .Field("angularDrag", &RigidBody::angularDrag)
        .Field("useGravity", &RigidBody::useGravity)
        .Field("isKinematic", &RigidBody::isKinematic)
        .Field("freezeRotation", &RigidBody::freezeRotation)
        .Field("centerOfMass", &RigidBody::centerOfMass)
        .CustomField(std::make_unique<ConstraintsField>())
        .EntryPoint("set_velocity", &RigidBody::set_velocity)
        .EntryPoint("set_angularVelocity", &RigidBody::set_angularVelocity)
        .EntryPoint("MovePosition", &RigidBody::MovePosition)
        .EntryPoint("Sleep", &RigidBody::Sleep)
        .EntryPoint("WakeUp", &RigidBody::WakeUp);
}

void RegisterType(TypeBuilder<Collider>& t) {
    t.Name("Collider").Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
}

void RegisterType(TypeBuilder<BoxCollider>& t) { t.Name("BoxCollider").Base<Collider>().Field("size", &BoxCollider::size); }

void RegisterType(TypeBuilder<SphereCollider>& t) {
    t.Name("SphereCollider").Base<Collider>().Field("radius", &SphereCollider::radius);
}

void RegisterType(TypeBuilder<CapsuleCollider>& t) {
    t.Name("CapsuleCollider")
        .Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

// The hull's points are the data; the shape rebuilds when they are set.
void RegisterType(TypeBuilder<MeshCollider>& t) {
    // Points go through SetPoints because it bumps the revision the world compares; writing the
    // vector directly would leave the old hull in place.
    t.Name("MeshCollider")
        .Base<Collider>()
        .Field("convex", &MeshCollider::convex)
        .Property("points", &MeshCollider::points, &MeshCollider::SetPoints);
}

void RegisterType(TypeBuilder<WheelCollider>& t) {
    t.Name("WheelCollider")
        .Field("radius", &WheelCollider::radius)
        .Field("suspensionDistance", &WheelCollider::suspensionDistance)
        .Field("suspensionSpring", &WheelCollider::suspensionSpring)
        .Field("suspensionDamper", &WheelCollider::suspensionDamper)
        .Field("forwardFriction", &WheelCollider::forwardFriction)
        .Field("sidewaysFriction", &WheelCollider::sidewaysFriction)
        .Field("motorTorque", &WheelCollider::motorTorque)
        .Field("brakeTorque", &WheelCollider::brakeTorque)
        .Field("steerAngle", &WheelCollider::steerAngle);
}

void RegisterPhysicsTypes() {
    // A local static's initializer runs once, even with several threads calling, so repeated calls
    // register nothing twice.
    static const bool registered = [] {
        (void)ReflectionOf<RigidBody>();
        (void)ReflectionOf<Physics>();
        (void)ReflectionOf<Collider>();
        (void)ReflectionOf<BoxCollider>();
        (void)ReflectionOf<SphereCollider>();
        (void)ReflectionOf<CapsuleCollider>();
        (void)ReflectionOf<MeshCollider>();
        (void)ReflectionOf<WheelCollider>();
        // Scenes name layers as the physics settings do.
        Layers::SetResolver(&Physics::NameToLayer);
        // The value is unimportant; it only gives the static something to be initialized with.
        return true;
    }();
    (void)registered;
}

}  // namespace engine
