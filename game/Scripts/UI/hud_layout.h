#pragma once

#include "game/Scripts/UI/hud_placement.h"

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"
#include "engine/math/vec2.h"

#include <string>
#include <vector>

namespace engine {
class Label;
class RectTransform;
}

// The player's arrangement of the battlefield's on-screen controls. Sits on the HUD; the
// controls are its children, named in the scene. At creation it notes where the scene put each
// one (the defaults) and moves them to where the preference store says. It moves each control's
// own RectTransform, so whatever hangs below a control (its handle, a tutorial's mask) goes
// with it. A stored layout is outside input: an entry that is damaged, or whose middle is off
// the screen, leaves that control at its default, and one partly off the screen is pulled back.
// Text kept to one edge inside a control (the enemy counters) follows the control: on the other
// half of the screen from its default it keeps to the other edge, so it stays by the screen's.
class HudLayout : public engine::Component {
public:
    // The controls a player may move, bottom to top as they are drawn.
    std::vector<engine::Ref<engine::RectTransform>> controls;
    // Where the layout is kept.
    std::string preferenceKey = "hudLayout";

    // The stored layout again (what a restart does).
    void Load();
    // Writes the controls' current places.
    void Save();
    // Every control back where the scene put it; the stored layout is forgotten.
    void ResetLayout();
    // The current layout (the player's moves and sizes included) mirrored left to right, and
    // kept; a second call mirrors it back.
    void LeftHanded();

    // The size of the area the controls live in, in canvas units.
    [[nodiscard]] engine::Vec2 areaSize() const;
    // The scene's place of a control of this layout (its own place when it is not one).
    [[nodiscard]] HudPlacement DefaultOf(const engine::RectTransform& control) const;
    // Moves a control to a placement kept inside the area.
    void Place(engine::RectTransform& control, const HudPlacement& placement) const;

    static void Register(engine::TypeBuilder<HudLayout>& t);

protected:
    void OnCreate() override;

private:
    void CaptureDefaults();

    struct Text {
        engine::Ref<engine::Label> label;
        engine::HorizontalAlignment alignment;
    };
    struct Default {
        engine::Ref<engine::RectTransform> control;
        std::string name;
        HudPlacement placement;
        // The labels inside the control with the scene's alignment.
        std::vector<Text> texts;
    };
    // The control's text to the edge its current side calls for.
    void AlignText(const Default& d) const;
    [[nodiscard]] const Default* DefaultFor(const engine::RectTransform& control) const;
    std::vector<Default> _defaults;
};
