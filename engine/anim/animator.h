#pragma once

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Animation;
struct AnimatedProperty;

// Plays the states of a controller on its object and the objects below it. Advances in the
// frame's animate phase (the Animation module), by scaled time, only while its object is active
// and the component enabled; a disabled animator keeps its state and time and goes on where it
// stood. Events run in order, once each time their time is passed, also several in one long
// frame; a state that is left (by Play, a bool, or an event that does either) fires none of its
// later events.
class Animator : public Component {
public:
    Animator() = default;
    // A copy shares the controller and starts afresh from its default state and values.
    Animator(const Animator&) = delete;  // copies go through the registry's field table
    ~Animator() override;

    // The states; replacing it starts the new one's default state at the next use.
    std::shared_ptr<const AnimatorController> controller;

    // Starts the state from its beginning; the state that is running already goes on. An
    // unknown name logs an error and changes nothing.
    void Play(std::string_view state);
    // Sets a bool parameter. A change enters the state waiting for that value (if another one
    // runs). A name the controller does not declare is kept, with a warning.
    void SetBool(std::string_view name, bool value);
    // The value last set (or the controller's start value); false for a name never seen.
    [[nodiscard]] bool GetBool(std::string_view name) const;

    // "" when there is no controller.
    [[nodiscard]] const std::string& currentState() const;
    [[nodiscard]] bool IsInState(std::string_view name) const { return currentState() == name; }
    // Seconds into the running state's clip, its loops counted in (so loop n shows n + fraction
    // of the length); a state that ended holds its length.
    [[nodiscard]] float stateTime() const;
    // stateTime over the clip's length: 1 at the end of a one-shot state, counting on for loops.
    [[nodiscard]] float normalizedTime() const;
    // The state reached its end and holds (no loop, no next).
    [[nodiscard]] bool stateFinished() const;

    // Moves the animation on by dt seconds (the Animation module calls it).
    void Advance(float dt);

    void OnCreate() override;
    void OnDestroy() override;

private:
    friend class Animation;
    struct Binding {
        Ref<GameObject> target;
        const AnimatedProperty* property = nullptr;
        bool bound = false;
        bool reported = false;
    };

    // Takes up the controller if it changed: bindings, parameters, default state. The readers
    // call it too, so a controller set a moment ago already shows its default state.
    bool EnsureController();
    bool EnsureController() const { return const_cast<Animator*>(this)->EnsureController(); }
    void Enter(int state);
    [[nodiscard]] float Length() const;
    // False when the animator must stop this advance (state left, deactivated, destroyed).
    bool FireEvents(const AnimationClip& clip, float from, float to, bool inclusive);
    void ApplyPose(const AnimationClip& clip, float t);
    Binding& Bind(const AnimationClip& clip, std::size_t track);

    std::shared_ptr<const AnimatorController> _bound;
    std::vector<Binding> _bindings;
    std::vector<std::pair<std::string, bool>> _bools;
    int _state = -1;
    float _time = 0;
    uint32_t _loops = 0;
    // The state was just entered: events at its very start are still to come.
    bool _fresh = true;
    bool _finished = false;
    // Bumped at every state entry, so an event that changes the state is noticed.
    uint64_t _epoch = 0;

    Animation* _module = nullptr;
    int32_t _moduleIndex = -1;
};

}  // namespace engine
