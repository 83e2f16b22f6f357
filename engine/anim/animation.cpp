/*
 * Advances the animators once per OnAnimate call, in the order they were added. Each animator
 * stores its own index in the module's list, so removal needs no search. Removal only empties the
 * slot, and the next pass closes the gaps before it starts.
 */
#include "engine/anim/animation.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/guard.h"

#include <algorithm>

namespace engine {
namespace {

// Shared ownership lets a holder of SharedEventCaller's result finish its call even if
// SetEventCaller replaces the function meanwhile.
std::shared_ptr<const AnimationEventCaller>& Caller() {
    static std::shared_ptr<const AnimationEventCaller> caller;
    return caller;
}

}  // namespace

Animation* Animation::Install(Engine& engine) { return engine.AddModule(std::unique_ptr<Animation>(new Animation(engine))); }

Animation::Animation(Engine& engine) : _engine(engine) {
    // Animators made before the module came, in the order their objects were made.
    for (GameObject* o : _engine.objects())
        for (Animator* a : o->GetComponents<Animator>())
            if (a->created() && !a->_module) Add(a);
}

Animation::~Animation() {
    // Surviving animators are detached so that none keeps a pointer to the dead module.
    for (Animator* a : _animators) {
        if (!a) continue;
        a->_module = nullptr;
        a->_moduleIndex = -1;
    }
}

Animation* Animation::Current() { return Engine::CurrentModule<Animation>(); }

void Animation::SetEventCaller(AnimationEventCaller caller) {
    Caller() = caller ? std::make_shared<const AnimationEventCaller>(std::move(caller)) : nullptr;
}

std::shared_ptr<const AnimationEventCaller> Animation::SharedEventCaller() { return Caller(); }

size_t Animation::animatorCount() const {
    return static_cast<size_t>(std::count_if(_animators.begin(), _animators.end(), [](Animator* a) { return a; }));
}

void Animation::Add(Animator* a) {
    a->_module = this;
    a->_moduleIndex = static_cast<int32_t>(_animators.size());
    _animators.push_back(a);
}

void Animation::Remove(Animator* a) {
    const auto i = static_cast<size_t>(a->_moduleIndex);
    if (a->_moduleIndex >= 0 && i < _animators.size() && _animators[i] == a) {
        // Erasing here would shift later animators under a running pass. Removing B from [A, B, C]
        // leaves C at index 2 until Compact moves it to 1.
        _animators[i] = nullptr;
        _dirty = true;
    }
    a->_module = nullptr;
    a->_moduleIndex = -1;
}

void Animation::Compact() {
    std::erase(_animators, nullptr);
    for (size_t i = 0; i < _animators.size(); ++i) _animators[i]->_moduleIndex = static_cast<int32_t>(i);
    _dirty = false;
}

void Animation::OnAnimate(float dt) {
    if (_dirty) Compact();
    // Animators added by an event during the pass wait for the next one.
    const size_t n = _animators.size();
    for (size_t i = 0; i < n; ++i) {
        // Read by index each time, because an event may add an animator and reallocate the vector,
        // which would invalidate iterators.
        Animator* a = _animators[i];
        if (!a || !a->isActiveAndEnabled() || a->destroyed()) continue;
        CallGuarded(a, "Advance", [a, dt] { a->Advance(dt); });
    }
}

}  // namespace engine
