#pragma once

#include "game/UIInputSystem/null.h"
#include "game/UIInputSystem/u_axis.h"
#include "game/UIInputSystem/u_button.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"
#include "engine/math/vec2.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Varnelo::UIInputSystem {

// The registry of on-screen controls by id. Game code asks it, never the controls: a button went
// down, is held or came up this frame; an axis's direction; another component on a control's
// object. An unknown id is no error and gets the empty answer. The component's late step closes
// the frame for the buttons, so each press and each release is seen for exactly one frame.
class UInput : public engine::Component {
public:
    template <typename T>
    using Null = UIInputSystem::Null<T>;

    struct IdHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    template <typename C>
    using Registry = std::unordered_map<std::string, engine::Ref<C>, IdHash, std::equal_to<>>;

    // The active controls; made empty at first use and kept for the whole run. Ids compare
    // exactly.
    [[nodiscard]] static Registry<UButton>& buttons();
    [[nodiscard]] static Registry<UAxis>& axises();

    // Pressed since the last late step.
    [[nodiscard]] static bool GetButtonDown(std::string_view id);
    [[nodiscard]] static bool GetButton(std::string_view id);
    // Released since the last late step.
    [[nodiscard]] static bool GetButtonUp(std::string_view id);
    [[nodiscard]] static engine::Vec2 GetAxis(std::string_view id);
    // Writes the axis's source; a source that refuses writes raises its error.
    static void SetAxis(std::string_view id, engine::Vec2 value);
    // Leaves the last late step's copy alone, so the next reads see an edge.
    static void SetButton(std::string_view id, bool value);

    // The component of kind T on the control's own object; empty for an unknown id.
    template <typename T>
    [[nodiscard]] static T* GetButtonComponent(std::string_view id) {
        if (UButton* b = FindButton(id)) return b->gameObject()->GetComponent<T>();
        return Null<T*>().t;
    }
    template <typename T>
    [[nodiscard]] static T* GetAxisComponent(std::string_view id) {
        if (UAxis* a = FindAxis(id)) return a->gameObject()->GetComponent<T>();
        return Null<T*>().t;
    }

    [[nodiscard]] static UButton* FindButton(std::string_view id);
    [[nodiscard]] static UAxis* FindAxis(std::string_view id);

    static void Register(engine::TypeBuilder<UInput>& t);

protected:
    void OnLateFrame() override;

private:
    friend class UButton;
    friend class UAxis;

    // Enters the control under id, or refuses it with an error when another control holds the id.
    static bool Enlist(UButton& button, const std::string& id);
    static bool Enlist(UAxis& axis, const std::string& id);
    // Takes the id out only while it is this very control's.
    static void Delist(UButton& button, const std::string& id);
    static void Delist(UAxis& axis, const std::string& id);
};

}  // namespace Varnelo::UIInputSystem
