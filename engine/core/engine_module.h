#pragma once

namespace engine {

// A subsystem the frame calls at its fixed points (physics world, input, animation, rendering,
// audio, the preference store). The engine knows nothing else about it.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    // After the physics-step hooks of one fixed step: sync, step the world, write back, events.
    virtual void OnPhysicsStep(float /*fixedDt*/) {}
    // Platform input goes to the user interface before any frame step.
    virtual void OnInput() {}
    // After routines, before late steps (animators advance here).
    virtual void OnAnimate(float /*dt*/) {}
    virtual void OnRender() {}
    // Last thing in the frame, after pending destroys.
    virtual void OnEndFrame() {}
};

}  // namespace engine
