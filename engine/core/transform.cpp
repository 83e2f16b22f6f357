/*
 * Turns local pose values into world ones and back by recursing through the parent links, and
 * edits those links. No world value is stored: a read costs one step per ancestor, and moving a
 * parent moves its descendants at once. World setters convert their argument into the parent's
 * space and store the local result. SetParent updates both ends of a link, then brings the
 * object's active state in line with its new parent.
 */
#include "engine/core/transform.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

#include <algorithm>

namespace engine {
namespace {

// A zero scale cannot be undone, so that axis yields 0 instead of infinity: with scale (2, 0, 1),
// InverseScale turns (6, 5, 4) into (3, 0, 4).
float SafeInverse(float s) { return s == 0.0f ? 0.0f : 1.0f / s; }

Vec3 InverseScale(Vec3 v, Vec3 s) { return {v.x * SafeInverse(s.x), v.y * SafeInverse(s.y), v.z * SafeInverse(s.z)}; }

}  // namespace

// Flags this transform alone: children move along in world space, but their own hasChanged stays
// as it was.
void Transform::Touch() { hasChanged = true; }

Vec3 Transform::position() const { return _parent ? _parent->TransformPoint(_localPosition) : _localPosition; }

Quat Transform::rotation() const { return _parent ? _parent->rotation() * _localRotation : _localRotation; }

// Multiplies the scales axis by axis and ignores the rotations between levels, so under a rotated,
// unevenly scaled parent the result is an approximation.
Vec3 Transform::lossyScale() const {
    return _parent ? Vec3::Scale(_parent->lossyScale(), _localScale) : _localScale;
}

void Transform::set_position(Vec3 p) {
    _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
    Touch();
}

void Transform::set_rotation(Quat q) {
    // rotation() is parent * local, so the parent's inverse goes on the left. Normalizing keeps
    // rounding errors from building up over repeated turns.
    _localRotation = (_parent ? Quat::Inverse(_parent->rotation()) * q : q).normalized();
    Touch();
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
    set_position(p);
    set_rotation(q);
}

void Transform::set_forward(Vec3 v) {
    // Compares the squared length, so a vector shorter than 1e-6 counts as having no direction.
    if (v.sqrMagnitude() < 1e-12f) return;
    set_rotation(Quat::LookRotation(v, Vec3::up()));
}

Vec3 Transform::TransformPoint(Vec3 p) const {
    // Scale, then rotation, then position: with scale 2, no rotation and position (10, 0, 0), the
    // point (1, 0, 0) becomes (12, 0, 0).
    const Vec3 local = _localPosition + _localRotation * Vec3::Scale(_localScale, p);
    return _parent ? _parent->TransformPoint(local) : local;
}

Vec3 Transform::InverseTransformPoint(Vec3 p) const {
    // The ancestors are undone first, then this level in reverse order: (12 - 10) / 2 gives the 1
    // back.
    const Vec3 inParent = _parent ? _parent->InverseTransformPoint(p) : p;
    return InverseScale(Quat::Inverse(_localRotation) * (inParent - _localPosition), _localScale);
}

Vec3 Transform::TransformVector(Vec3 v) const {
    const Vec3 local = _localRotation * Vec3::Scale(_localScale, v);
    return _parent ? _parent->TransformVector(local) : local;
}

Vec3 Transform::InverseTransformVector(Vec3 v) const {
    const Vec3 inParent = _parent ? _parent->InverseTransformVector(v) : v;
    return InverseScale(Quat::Inverse(_localRotation) * inParent, _localScale);
}

void Transform::Translate(Vec3 delta, Space relativeTo) {
    // TransformDirection rotates without scaling, so a Self delta of length 1 moves one world unit
    // even on a scaled object.
    set_position(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vec3 eulerDegrees, Space relativeTo) {
    const Quat q = Quat::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeTo == Space::Self) set_localRotation(_localRotation * q);
    else set_rotation(q * rotation());
}

void Transform::Rotate(Vec3 axis, float angleDegrees, Space relativeTo) {
    const Quat q = Quat::AngleAxis(angleDegrees, axis);
    if (relativeTo == Space::Self) set_localRotation(_localRotation * q);
    else set_rotation(q * rotation());
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float angleDegrees) {
    const Quat q = Quat::AngleAxis(angleDegrees, axis);
    set_position(point + q * (position() - point));
    set_rotation(q * rotation());
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
    const Vec3 dir = target - position();
    if (dir.sqrMagnitude() < 1e-12f) return;
    set_rotation(Quat::LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* p, bool keepWorld) {
    if (p == _parent) return;
    // IsChildOf counts the transform itself, so p == this is refused too. A cycle would make
    // root() and the world reads run for ever.
    if (p && p->IsChildOf(*this)) {
        Log::Error("cannot parent '{}' under its own descendant '{}'", name(), p->name());
        return;
    }
    // Read before the links change, because these values come through the old parent.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    if (_parent) std::erase(_parent->_children, this);
    _parent = p;
    if (p) p->_children.push_back(this);
    if (keepWorld) {
        _localScale = p ? InverseScale(worldScale, p->lossyScale()) : worldScale;
        set_position(worldPos);
        set_rotation(worldRot);
    }
    Touch();

    GameObject* o = gameObject();
    if (!o || o->_dead) return;
    // An object is active only if its own flag and its parent's state both are. During
    // construction just the result is stored; afterwards the engine carries out the switch.
    const bool parentActive = p ? p->gameObject()->activeInHierarchy() : true;
    const bool now = o->activeSelf() && parentActive;
    if (now == o->activeInHierarchy()) return;
    if (o->_constructing) o->_activeInHierarchy = now;
    else o->_engine->SetActiveInHierarchy(o, now);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return _children[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (_parent) {
        const auto& s = _parent->_children;
        return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
    }
    int index = 0;
    if (Engine* e = Engine::CurrentOrNull())
        for (GameObject* o : e->objects()) {
            // Roots have no sibling list, so the index is the number of parentless objects listed
            // before this one.
            if (o->transform() == this) return index;
            if (!o->transform()->parent()) ++index;
        }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& s = _parent->_children;
    std::erase(s, this);
    // Clamped after the removal, so the index is the final place: moving A to 1 in A, B, C gives
    // B, A, C.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->_parent) t = t->_parent;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &other) return true;
    return false;
}

// Matches one level per name and takes the first child that fits. "Arm/Hand" looks for Hand only
// under the first Arm, "Arm/" gives Arm, and an empty path gives nullptr.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : current->_children)
            if (c->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

}  // namespace engine
