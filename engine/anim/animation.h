#pragma once

#include "engine/core/engine_module.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Animator;
class Engine;
class GameObject;

// Calls the entry point `function` (with the optional string argument) on the components of
// `target`: how animation events reach game code. The data layer installs the real one.
using AnimationEventCaller =
    std::function<void(GameObject& target, const std::string& function, const std::optional<std::string>& argument)>;

// The frame's animate phase: advances every active and enabled Animator, in creation order,
// by the scaled frame time. The current engine's module is the one animators join.
class Animation final : public EngineModule {
public:
    // Adds the module to the engine, which owns it.
    static Animation* Install(Engine& engine);
    ~Animation() override;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // The current engine's module, or null.
    [[nodiscard]] static Animation* Current();

    // Replaces how events call entry points; an empty function makes events log a warning.
    static void SetEventCaller(AnimationEventCaller caller);
    // Shared, so an event that replaces the caller does not pull it from under itself.
    [[nodiscard]] static std::shared_ptr<const AnimationEventCaller> SharedEventCaller();

    [[nodiscard]] size_t animatorCount() const;

    void OnAnimate(float dt) override;

private:
    explicit Animation(Engine& engine);
    friend class Animator;
    void Add(Animator* a);
    void Remove(Animator* a);
    void Compact();

    Engine& _engine;
    // Raw pointers, as the engine's own hook lists: an animator leaves at its destruction, so
    // every entry is live; removed entries are null until the next pass compacts them.
    std::vector<Animator*> _animators;
    bool _dirty = false;
};

}  // namespace engine
