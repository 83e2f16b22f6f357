#pragma once

#include "game/UIInputSystem/i_axis.h"

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"
#include "engine/math/vec2.h"

#include <string>

namespace Varnelo::UIInputSystem {

// Puts the IAxis source on its own object into UInput's axes under `id` while it is active.
class UAxis : public engine::Component {
public:
    // Set in the scene; an empty id becomes the object's name at activation and stays so.
    std::string id;

    // The source's direction; zero without a source.
    [[nodiscard]] engine::Vec2 value() const;
    // Writes the source's direction; a source that refuses writes raises its error.
    void set_value(engine::Vec2 v);

    static void Register(engine::TypeBuilder<UAxis>& t);

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    [[nodiscard]] IAxis* axis() const;

    // The first IAxis on the same object, found at creation.
    mutable engine::Ref<IAxis> _axis;
    mutable bool _missingReported = false;
    // The id this axis holds in the registry while _registered.
    std::string _registeredId;
    bool _registered = false;
};

}  // namespace Varnelo::UIInputSystem
