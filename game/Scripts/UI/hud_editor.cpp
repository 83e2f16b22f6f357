/*
 * Lets the player move and resize the layout's controls by dragging. A press chooses the grip: the
 * handle of the current selection first, otherwise the topmost control under the finger, which
 * becomes the selection. Drag events go through Apply, which hands the new placement to the
 * layout, and Finish saves it when the gesture ends or the editor closes. Follow lays the frames,
 * paired with the controls by index, and the selection over what they stand for.
 */
#include "game/Scripts/UI/hud_editor.h"

#include "game/Scripts/UI/hud_layout.h"

#include "engine/core/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"

#include <cmath>

namespace {

// A handle this small would be hard to hit; the press may land a little beside it.
constexpr float kHandleSlack = 24.0f;

// A frame or the selection covering a screen rectangle, in the overlay's canvas units.
void Cover(engine::RectTransform& frame, const engine::UIRect& screen) {
    // Screen units per canvas unit. At scale 2 a control at (300, 200) sized 160 by 160 gets a
    // frame at (150, 100) sized 80 by 80.
    const float scale = frame.canvasScale();
    if (scale <= 0) return;
    // With anchors and pivot in the lower left corner, the anchored position is the frame's own
    // corner and sizeDelta its full size. This counts on a parent whose lower left corner is the
    // screen's.
    frame.SetAnchors({0, 0}, {0, 0});
    frame.set_pivot({0, 0});
    frame.set_anchoredPosition(screen.min() / scale);
    frame.set_sizeDelta(screen.size() / scale);
}

bool Round(const HudPlacement& p) { return p.anchorMin == p.anchorMax && p.size.x == p.size.y; }

}  // namespace

void HudEditor::OnStart() {
    if (!_openOnLoad) return;
    // Cleared before opening, so the request is used up by this start.
    _openOnLoad = false;
    Open();
}

void HudEditor::Open() {
    if (!layout) {
        engine::Log::Error("HudEditor '{}' has no layout to edit", name());
        return;
    }
    if (overlay) overlay->SetActive(true);
    MakeFrames();
    _open = true;
    _selected.reset();
    _grip = Grip::None;
    // Run before onOpen, so its listeners find the frames already in place and nothing selected.
    Follow();
    onOpen.Invoke();
}

void HudEditor::Close() {
    if (!_open) return;
    // Closing in the middle of a drag still saves what was moved, and clearing the grip stops the
    // rest of that drag.
    Finish();
    _open = false;
    _selected.reset();
    if (overlay) overlay->SetActive(false);
    onClose.Invoke();
}

void HudEditor::ResetLayout() {
    if (!layout) return;
    layout->ResetLayout();
    Follow();
}

void HudEditor::LeftHanded() {
    if (!layout) return;
    layout->LeftHanded();
    Follow();
}

void HudEditor::MakeFrames() {
    // Once: the controls are the scene's, they do not come and go.
    if (!frameTemplate || !_frames.empty()) return;
    for (const auto& ref : layout->controls) {
        // Beside the template, so the frames keep its place among the overlay's layers.
        engine::GameObject* copy = engine::Instantiate(*frameTemplate, frameTemplate->transform()->parent());
        copy->SetActive(true);
        // The picture shows the control as the battlefield draws it; a clear one (the look
        // area) still shows faintly.
        const engine::RectTransform* control = ref.get();
        const engine::UIImage* look = control ? control->GetComponent<engine::UIImage>() : nullptr;
        const engine::Transform* pictureAt = copy->transform()->Find("Picture");
        if (engine::UIImage* picture = pictureAt ? pictureAt->gameObject()->GetComponent<engine::UIImage>() : nullptr;
            picture && look) {
            picture->sprite = look->sprite;
            picture->shape = look->shape;
            picture->color = look->color;
            // Only the copy's alpha is raised to at least 0.15; the control keeps its own colour.
            picture->color.a = std::fmax(look->color.a, 0.15f);
        }
        // Added for every control, even a missing one, because Follow pairs the two lists by
        // index.
        _frames.emplace_back(copy->GetComponent<engine::RectTransform>());
    }
}

void HudEditor::Follow() {
    const size_t count = layout ? layout->controls.size() : 0;
    for (size_t i = 0; i < _frames.size() && i < count; ++i) {
        engine::RectTransform* frame = _frames[i].get();
        const engine::RectTransform* control = layout->controls[i].get();
        if (!frame) continue;
        // A control that is missing or hidden has its frame hidden, not removed, so the pairing
        // holds.
        const bool shown = control && control->gameObject()->activeInHierarchy();
        if (frame->gameObject()->activeSelf() != shown) frame->gameObject()->SetActive(shown);
        if (shown) Cover(*frame, control->screenRect());
    }
    engine::RectTransform* s = selection.get();
    if (!s) return;
    const engine::RectTransform* chosen = _selected.get();
    if (s->gameObject()->activeSelf() != (chosen != nullptr)) s->gameObject()->SetActive(chosen != nullptr);
    if (chosen) Cover(*s, chosen->screenRect());
}

void HudEditor::OnLateFrame() {
    // Repeated while open, so the frames keep up with controls that other code moves or switches.
    if (_open) Follow();
}

void HudEditor::OnPointerDown(engine::PointerEventData& eventData) {
    if (!_open || !layout) return;
    // Small first movements count too, so the control does not lag behind the finger by the
    // threshold.
    eventData.useDragThreshold = false;
    _grip = Grip::None;
    // Tested before the controls, since the handle and its slack may lie over another one, which
    // would otherwise take the selection.
    if (_selected && handle && handle->gameObject()->activeInHierarchy()) {
        engine::UIRect h = handle->screenRect();
        // The slack is in screen units on every side: a 40 by 40 handle takes presses over 88 by
        // 88.
        h = {h.x - kHandleSlack, h.y - kHandleSlack, h.width + 2 * kHandleSlack, h.height + 2 * kHandleSlack};
        if (h.Contains(eventData.position)) {
            _grip = Grip::Resize;
            return;
        }
    }
    // A press on an empty place leaves nothing selected, and Follow below then hides the
    // selection.
    _selected.reset();
    // The topmost control under the finger: the last drawn.
    const auto& controls = layout->controls;
    for (size_t i = controls.size(); i-- > 0;) {
        engine::RectTransform* c = controls[i].get();
        if (c && c->gameObject()->activeInHierarchy() && c->screenRect().Contains(eventData.position)) {
            _selected = c;
            _grip = Grip::Move;
            break;
        }
    }
    Follow();
}

// The first drag event follows the begin at once with the same movement; it does the moving.
void HudEditor::OnBeginDrag(engine::PointerEventData&) {}

void HudEditor::OnDrag(engine::PointerEventData& eventData) { Apply(eventData.delta); }

void HudEditor::OnEndDrag(engine::PointerEventData&) { Finish(); }

void HudEditor::OnPointerUp(engine::PointerEventData&) { Finish(); }

void HudEditor::Apply(engine::Vec2 screenDelta) {
    engine::RectTransform* c = _selected.get();
    if (!_open || !layout || !c || _grip == Grip::None) return;
    const float scale = c->canvasScale();
    if (scale <= 0) return;
    // From screen to canvas units: 30 at scale 1.5 moves the control by 20.
    const engine::Vec2 d = screenDelta / scale;
    // Read back from the control at each event, so a movement builds on where the last Place left
    // it.
    HudPlacement p = HudPlacement::Of(*c);
    if (_grip == Grip::Move) {
        p.position += d;
    } else {
        // The top right corner follows the finger; the bottom left one stays, and the control
        // neither shrinks below a finger nor grows off the screen.
        const engine::Vec2 area = layout->areaSize();
        const engine::UIRect r = p.RectIn(area);
        // The space from the fixed corner to the far edges: in an area of 1920 by 1080, a corner
        // at (1500, 100) leaves 420 by 980.
        const engine::Vec2 room{area.x - r.x, area.y - r.y};
        engine::Vec2 size;
        // Judged by the default placement, so the choice does not change with what the player has
        // done to the control.
        if (Round(layout->DefaultOf(*c))) {
            // One side serves both directions, grown by the mean of the two movements: 200 wide
            // dragged by (30, 10) becomes 220, and a drag by (30, -30) changes nothing.
            const float side = std::fmin(std::fmin(room.x, room.y), r.width + (d.x + d.y) * 0.5f);
            size = {std::fmax(side, HudPlacement::kMinSize), std::fmax(side, HudPlacement::kMinSize)};
        } else {
            // Width and height follow the finger separately. The minimum is applied last, here as
            // above, so it wins where the room is smaller than it.
            size = {std::fmax(HudPlacement::kMinSize, std::fmin(room.x, r.width + d.x)),
                    std::fmax(HudPlacement::kMinSize, std::fmin(room.y, r.height + d.y))};
        }
        p = p.Covering({r.x, r.y, size.x, size.y}, area);
    }
    layout->Place(*c, p);
    _changed = true;
    Follow();
}

// The end of a drag and the release of the finger both come here; the changed flag lets only the
// first of them save, and a press that moved nothing saves nothing.
void HudEditor::Finish() {
    _grip = Grip::None;
    if (!_changed || !layout) return;
    _changed = false;
    layout->Save();
}

void HudEditor::Register(engine::TypeBuilder<HudEditor>& t) {
    t.Name("HudEditor")
        .Field("layout", &HudEditor::layout)
        .Field("overlay", &HudEditor::overlay)
        .Field("selection", &HudEditor::selection)
        .Field("handle", &HudEditor::handle)
        .Field("frameTemplate", &HudEditor::frameTemplate)
        .Field("onOpen", &HudEditor::onOpen)
        .Field("onClose", &HudEditor::onClose)
        .EntryPoint("Open", &HudEditor::Open)
        .EntryPoint("Close", &HudEditor::Close)
        .EntryPoint("ResetLayout", &HudEditor::ResetLayout)
        .EntryPoint("LeftHanded", &HudEditor::LeftHanded)
        .StaticEntryPoint("OpenOnNextLoad", &HudEditor::OpenOnNextLoad);
}

CROSSWIRE_REGISTER(HudEditor)
