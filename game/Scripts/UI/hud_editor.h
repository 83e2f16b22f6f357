#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/signal.h"
#include "engine/data/registry.h"
#include "engine/ui/pointer_events.h"

#include <vector>

namespace engine {
class RectTransform;
}

class HudLayout;

// The screen on which a player arranges the battlefield's controls with a finger. It edits the
// real controls where they are: over each it lays a frame with the control's picture (so a
// hidden button or the invisible look area can be found), a press picks the control under the
// finger, a drag moves it, and a drag of the handle at the chosen frame's top right corner
// resizes it (round controls stay round). Every finished move is kept at once.
//
// Lives on an object above its overlay; touches anywhere on the overlay reach it, and the
// overlay's buttons (reset, left-handed, done) call its entry points.
class HudEditor : public engine::Component,
                  public engine::IPointerDownHandler,
                  public engine::IPointerUpHandler,
                  public engine::IBeginDragHandler,
                  public engine::IDragHandler,
                  public engine::IEndDragHandler {
public:
    engine::Ref<HudLayout> layout;
    // The editor's canvas, shown while it is open.
    engine::Ref<engine::GameObject> overlay;
    // The frame around the chosen control, and the handle on it that resizes.
    engine::Ref<engine::RectTransform> selection;
    engine::Ref<engine::RectTransform> handle;
    // Copied once per control, beside itself: what the editor shows of a control. Its child
    // "Picture" takes the control's image.
    engine::Ref<engine::GameObject> frameTemplate;
    // Wired in the scene: what else opening and closing do (the clock, the pause menu).
    engine::Signal<> onOpen;
    engine::Signal<> onClose;

    void Open();
    void Close();
    void ResetLayout();
    void LeftHanded();
    [[nodiscard]] bool isOpen() const { return _open; }

    // For a settings screen outside the battlefield: the next battlefield opens the editor once
    // it has started.
    static void OpenOnNextLoad() { _openOnLoad = true; }

    // The control picked last, or nullptr.
    [[nodiscard]] engine::RectTransform* selected() const { return _selected.get(); }

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

    static void Register(engine::TypeBuilder<HudEditor>& t);

protected:
    void OnStart() override;
    void OnLateFrame() override;

private:
    enum class Grip { None, Move, Resize };

    void MakeFrames();
    void Follow();
    void Apply(engine::Vec2 screenDelta);
    void Finish();

    static inline bool _openOnLoad = false;

    bool _open = false;
    Grip _grip = Grip::None;
    bool _changed = false;
    engine::Ref<engine::RectTransform> _selected;
    std::vector<engine::Ref<engine::RectTransform>> _frames;
};
