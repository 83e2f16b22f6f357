#pragma once

#include "engine/core/component.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"

#include <string_view>
#include <vector>

namespace engine {

enum class Space { World, Self };

// Position, rotation and scale relative to the parent, and the parent/child links. World values
// are computed through the parent chain on demand.
class Transform final : public Component {
public:
    Transform() = default;
    // Links to parent and children never travel with a copy; template copies rebuild them.
    Transform(const Transform&) = delete;

    [[nodiscard]] Vec3 localPosition() const { return _localPosition; }
    [[nodiscard]] Quat localRotation() const { return _localRotation; }
    [[nodiscard]] Vec3 localScale() const { return _localScale; }
    void set_localPosition(Vec3 v) { _localPosition = v; Touch(); }
    void set_localRotation(Quat q) { _localRotation = q.normalized(); Touch(); }
    void set_localScale(Vec3 v) { _localScale = v; Touch(); }
    [[nodiscard]] Vec3 localEulerAngles() const { return _localRotation.eulerAngles(); }
    void set_localEulerAngles(Vec3 e) { set_localRotation(Quat::Euler(e)); }

    [[nodiscard]] Vec3 position() const;
    [[nodiscard]] Quat rotation() const;
    [[nodiscard]] Vec3 lossyScale() const;
    void set_position(Vec3 p);
    void set_rotation(Quat q);
    void SetPositionAndRotation(Vec3 p, Quat q);
    [[nodiscard]] Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void set_eulerAngles(Vec3 e) { set_rotation(Quat::Euler(e)); }

    [[nodiscard]] Vec3 forward() const { return rotation() * Vec3::forward(); }
    [[nodiscard]] Vec3 right() const { return rotation() * Vec3::right(); }
    [[nodiscard]] Vec3 up() const { return rotation() * Vec3::up(); }
    // Turns the object so its forward axis points along v (a zero v changes nothing).
    void set_forward(Vec3 v);

    [[nodiscard]] Vec3 TransformPoint(Vec3 p) const;
    [[nodiscard]] Vec3 InverseTransformPoint(Vec3 p) const;
    [[nodiscard]] Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
    [[nodiscard]] Vec3 InverseTransformDirection(Vec3 d) const { return Quat::Inverse(rotation()) * d; }
    // Direction with scale applied.
    [[nodiscard]] Vec3 TransformVector(Vec3 v) const;
    [[nodiscard]] Vec3 InverseTransformVector(Vec3 v) const;

    void Translate(Vec3 delta, Space relativeTo = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(Vec3 axis, float angleDegrees, Space relativeTo = Space::Self);
    void RotateAround(Vec3 point, Vec3 axis, float angleDegrees);
    // Points forward at the target; the view keeps its rotation when the direction is degenerate.
    void LookAt(Vec3 target, Vec3 worldUp = Vec3::up());
    void LookAt(const Transform& target, Vec3 worldUp = Vec3::up()) { LookAt(target.position(), worldUp); }

    [[nodiscard]] Transform* parent() const { return _parent; }
    void set_parent(Transform* p) { SetParent(p, true); }
    // Re-parents; with keepWorld the world pose stays, otherwise the local values stay.
    void SetParent(Transform* p, bool keepWorld = true);
    [[nodiscard]] const std::vector<Transform*>& children() const { return _children; }
    [[nodiscard]] int childCount() const { return static_cast<int>(_children.size()); }
    [[nodiscard]] Transform* GetChild(int index) const;
    [[nodiscard]] int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    [[nodiscard]] Transform* root() const;
    [[nodiscard]] bool IsChildOf(const Transform& other) const;
    // A descendant by a path of names separated by '/', or nullptr.
    [[nodiscard]] Transform* Find(std::string_view path) const;

    // Set whenever the transform is changed by code. The engine never clears it (physics notices
    // moves by comparing poses); code that watches a transform clears it itself.
    bool hasChanged = true;

private:
    friend class Engine;
    friend class GameObject;
    void Touch();

    Vec3 _localPosition;
    Quat _localRotation;
    Vec3 _localScale = Vec3::one();
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
};

}  // namespace engine
