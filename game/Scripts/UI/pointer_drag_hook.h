#pragma once

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/signal.h"
#include "engine/data/registry.h"
#include "engine/ui/pointer_events.h"

namespace engine {
class UIImage;
}

// Forwards the drags on its object (a look area) to every listener of the static actions, then
// to its own signals. Disabling its image stops the forwarding without removing the hook.
class PointerDragHook : public engine::Component,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
public:
    // Shared by every hook of the run; listeners remove themselves at their deactivation.
    static inline engine::Action<engine::PointerEventData&> onBeginDrag;
    static inline engine::Action<engine::PointerEventData&> onDrag;
    static inline engine::Action<engine::PointerEventData&> onEndDrag;

    // This hook's own listeners, wired in the scene.
    engine::Signal<engine::PointerEventData&> onBeginDragEvent;
    engine::Signal<engine::PointerEventData&> onDragEvent;
    engine::Signal<engine::PointerEventData&> onEndDragEvent;

    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

    // The image on the same object, found at first use.
    [[nodiscard]] engine::UIImage* image();

    static void Register(engine::TypeBuilder<PointerDragHook>& t);

protected:
    // A switched-off hook hears no more of its drag, not even the end: it ends a drag it was
    // forwarding itself, so no listener keeps turning by the last movement it heard.
    void OnDeactivate() override;

private:
    // A hook without an enabled image forwards nothing.
    [[nodiscard]] bool Accepts();

    engine::Ref<engine::UIImage> _image;
    bool _missingReported = false;
    // A drag forwarded since its begin and not yet ended, and its latest event.
    bool _dragging = false;
    engine::PointerEventData _lastDrag;
};
