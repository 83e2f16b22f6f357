/*
 * Advance walks the running state through a frame's time: it fires the events in the stretch just
 * covered, carries what is left into the next loop or state, and finally writes the pose to the
 * bound objects. The public calls first run EnsureController, which takes up a replaced controller
 * and rebuilds the bindings, the bool values and the state index together, since all three are
 * laid out by that controller. Every state change goes through Enter, whose epoch count tells a
 * running FireEvents that a callback has left the state.
 */
#include "engine/anim/animator.h"

#include "engine/anim/animated_property.h"
#include "engine/anim/animation.h"
#include "engine/core/game_object.h"
#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

#include <algorithm>
#include <array>
#include <span>

namespace engine {
namespace {

// State changes one advance may go through (loops of a short clip, chains of next states): far
// above what data needs, low enough that a chain of empty states cannot hang the frame.
constexpr int kMaxHops = 64;

// currentState returns a reference, so the empty answer needs a string that outlives the call.
const std::string kNoState;

}  // namespace

Animator::~Animator() {
    if (_module) _module->Remove(this);
}

void Animator::OnCreate() {
    if (Animation* m = Animation::Current(); m && !_module) m->Add(this);
    EnsureController();
}

void Animator::OnDestroy() {
    if (_module) _module->Remove(this);
}

bool Animator::EnsureController() {
    // Compares pointers, not contents, so calling this on every read is cheap and keeps the
    // running state while the controller stays the same.
    if (controller == _bound) return _bound != nullptr;
    _bound = controller;
    _bindings.clear();
    _bools.clear();
    _state = -1;
    if (!_bound) return false;
    _bindings.resize(_bound->trackCount());
    // Keeps the controller's parameter order, because SetBool compares positions in _bools with
    // each state's enterParam.
    for (const AnimatorParameter& p : _bound->parameters()) _bools.emplace_back(p.name, p.value);
    Enter(_bound->defaultState());
    return true;
}

void Animator::Enter(int state) {
    _state = state;
    _time = 0;
    _loops = 0;
    _fresh = true;
    _finished = false;
    // Also counts re-entering the same state, which a comparison of _state would miss.
    ++_epoch;
}

float Animator::Length() const {
    if (!_bound || _state < 0) return 0;
    const int clip = _bound->states()[static_cast<std::size_t>(_state)].clip;
    return clip >= 0 ? _bound->clips()[static_cast<std::size_t>(clip)].length : 0.0f;
}

float Animator::stateTime() const {
    EnsureController();
    // With a clip of 2 s, three loops done and _time at 0.5, this gives 6.5.
    return _time + static_cast<float>(_loops) * Length();
}

bool Animator::stateFinished() const {
    EnsureController();
    return _finished;
}

float Animator::normalizedTime() const {
    EnsureController();
    const float length = Length();
    if (length > 0) return stateTime() / length;
    // A state that lasts no time reads 0 until its first advance and 1 from then on.
    return _state >= 0 && !_fresh ? 1.0f : 0.0f;
}

const std::string& Animator::currentState() const {
    EnsureController();
    return _bound && _state >= 0 ? _bound->states()[static_cast<std::size_t>(_state)].name : kNoState;
}

void Animator::Play(std::string_view state) {
    EnsureController();
    const int index = _bound ? _bound->FindState(state) : -1;
    if (index < 0) {
        Log::Error("Animator on '{}' has no state '{}'{}", gameObject() ? name() : "?", state,
                   _bound ? " (" + _bound->source() + ")" : std::string(" (no controller)"));
        return;
    }
    // A finished state is started again; one still under way is left alone.
    if (index == _state && !_finished) return;
    Enter(index);
}

void Animator::SetBool(std::string_view name, bool value) {
    EnsureController();
    auto it = std::find_if(_bools.begin(), _bools.end(), [&](const auto& p) { return p.first == name; });
    if (it == _bools.end()) {
        Log::Warning("Animator on '{}': the parameter '{}' is not in its controller", gameObject() ? this->name() : "?",
                     name);
        // Appended after the declared parameters, so its position matches no enterParam and it
        // can't start a state. It is dropped when another controller is taken up.
        _bools.emplace_back(std::string(name), value);
        return;
    }
    if (it->second == value) return;
    it->second = value;
    if (!_bound) return;
    const int param = static_cast<int>(it - _bools.begin());
    const auto& states = _bound->states();
    // The first state in data order that waits for this value decides; later ones are not looked
    // at, even when the first is already running and nothing is entered.
    for (std::size_t s = 0; s < states.size(); ++s) {
        if (states[s].enterParam != param || states[s].enterValue != value) continue;
        if (static_cast<int>(s) != _state || _finished) Enter(static_cast<int>(s));
        return;
    }
}

bool Animator::GetBool(std::string_view name) const {
    EnsureController();
    for (const auto& [key, value] : _bools)
        if (key == name) return value;
    return false;
}

void Animator::Advance(float dt) {
    // Written as a negation so that a NaN step is turned away along with zero and negative ones.
    if (!(dt > 0) || !EnsureController() || _state < 0) return;
    // Held for the whole advance: an event may replace the controller.
    const std::shared_ptr<const AnimatorController> ctrl = _bound;
    float remaining = dt;
    bool moved = false;
    for (int hop = 0; hop < kMaxHops && !_finished; ++hop) {
        const AnimatorState& st = ctrl->states()[static_cast<std::size_t>(_state)];
        const AnimationClip* clip = st.clip >= 0 ? &ctrl->clips()[static_cast<std::size_t>(st.clip)] : nullptr;
        const float length = clip ? clip->length : 0.0f;
        const float from = _time;
        // For a looping 1 s clip at 0.75 with dt 0.5, the first hop covers 0.75 to 1 and leaves
        // 0.25; the second starts at 0, ends at 0.25 and breaks, with _loops one higher.
        const bool ended = from + remaining >= length;
        // An event exactly at `from` belongs to this stretch just when the state or loop has newly
        // started; otherwise the previous advance already reached it.
        const bool inclusive = _fresh;
        _time = ended ? length : from + remaining;
        _fresh = false;
        moved = true;
        // A stop here skips the pose and drops the rest of dt; a newly entered state begins moving
        // with the next advance.
        if (clip && !FireEvents(*clip, from, _time, inclusive)) return;
        if (!ended) break;
        remaining -= length - from;
        if (st.loop) {
            // A loop that lasts no time holds instead of spinning.
            if (length <= 0) break;
            _time = 0;
            _fresh = true;
            ++_loops;
        } else if (st.next >= 0) {
            // The clip's last pose stands even when the next state has no clip to pose with.
            if (clip) ApplyPose(*clip, length);
            Enter(st.next);
        } else {
            _finished = true;
        }
        if (remaining <= 0) break;
    }
    // A finished state never enters the loop above, so its last pose isn't written again each
    // frame.
    if (!moved) return;
    // Looked up anew, since the hops may have moved _state on.
    const AnimatorState& st = ctrl->states()[static_cast<std::size_t>(_state)];
    if (st.clip >= 0) ApplyPose(ctrl->clips()[static_cast<std::size_t>(st.clip)], _time);
}

bool Animator::FireEvents(const AnimationClip& clip, float from, float to, bool inclusive) {
    const uint64_t epoch = _epoch;
    for (const AnimationEvent& e : clip.events) {
        // Relies on the events being sorted by time.
        if (e.time > to) break;
        if (e.time < from || (!inclusive && e.time == from)) continue;
        const std::shared_ptr<const AnimationEventCaller> caller = Animation::SharedEventCaller();
        if (!caller || !*caller) {
            Log::Warning("animation event '{}' on '{}': no entry-point caller is installed", e.function, name());
        } else {
            GameObject* target = gameObject();
            CallGuarded(this, e.function.c_str(), [&] { (*caller)(*target, e.function, e.argument); });
        }
        // Checked before _time is touched below: after a state change _time belongs to the new
        // state and must not be overwritten with this event's time.
        if (_epoch != epoch) return false;
        if (!isActiveAndEnabled() || destroyed()) {
            // Stands still at this event; the ones after it come when it goes on.
            _time = e.time;
            return false;
        }
    }
    return true;
}

Animator::Binding& Animator::Bind(const AnimationClip& clip, std::size_t track) {
    Binding& b = _bindings[clip.firstTrack + track];
    // A binding is reused while its target still exists. Otherwise the path is looked up again at
    // each pose, so an object that appears later is picked up, while `reported` holds back
    // repeated messages until a lookup succeeds.
    if (b.bound && b.target) return b;
    const AnimationTrack& t = clip.tracks[track];
    b.bound = false;
    b.property = AnimatedProperties::Find(t.property);
    if (!b.property || b.property->arity != t.arity) {
        if (!b.reported)
            Log::Error("Animator on '{}': clip '{}' keys '{}' {}", name(), clip.name, t.property,
                       b.property ? "with the wrong number of values" : "which is not an animated property");
        b.reported = true;
        // ApplyPose skips bindings without a property, so a wrong-sized value never reaches the
        // setter.
        b.property = nullptr;
        return b;
    }
    Transform* target = t.path.empty() ? transform() : transform()->Find(t.path);
    if (!target) {
        if (!b.reported) Log::Warning("Animator on '{}': clip '{}' has no object '{}'", name(), clip.name, t.path);
        b.reported = true;
        return b;
    }
    b.target = target->gameObject();
    b.bound = true;
    b.reported = false;
    return b;
}

void Animator::ApplyPose(const AnimationClip& clip, float t) {
    std::array<float, 4> value{};
    for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
        Binding& b = Bind(clip, i);
        GameObject* target = b.target.get();
        if (!b.property || !target) continue;
        const AnimationTrack& track = clip.tracks[i];
        track.Evaluate(t, value.data());
        // The buffer is shared by all tracks and may hold leftovers past this track's arity, so
        // the span is cut to it. Tracks are applied in order, and a later one for the same
        // property has the last word.
        b.property->set(*target, std::span<const float>(value.data(), static_cast<std::size_t>(track.arity)));
    }
}

}  // namespace engine
