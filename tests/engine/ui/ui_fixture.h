#pragma once

#include "tests/support/canvas_fixture.h"

#include "engine/ui/event_system.h"
#include "engine/ui/input_simulator.h"
#include "engine/ui/ui_image.h"

#include <SDL_keycode.h>

#include <string>
#include <vector>

namespace ui_testing {

// Writes every pointer event it receives into a journal as "<label>.<Event>", and keeps the
// event records for checks on positions and deltas.
class PointerRecorder : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IPointerClickHandler,
                        public engine::IPointerEnterHandler,
                        public engine::IPointerExitHandler,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
public:
    PointerRecorder() = default;
    PointerRecorder(std::vector<std::string>* journal, std::string label) : journal(journal), label(std::move(label)) {}

    std::vector<std::string>* journal = nullptr;
    std::string label;
    std::vector<engine::PointerEventData> drags;
    std::vector<engine::PointerEventData> received;

    void OnPointerDown(engine::PointerEventData& e) override { Note("Down", e); }
    void OnPointerUp(engine::PointerEventData& e) override { Note("Up", e); }
    void OnPointerClick(engine::PointerEventData& e) override { Note("Click", e); }
    void OnPointerEnter(engine::PointerEventData& e) override { Note("Enter", e); }
    void OnPointerExit(engine::PointerEventData& e) override { Note("Exit", e); }
    void OnBeginDrag(engine::PointerEventData& e) override { Note("BeginDrag", e); }
    void OnDrag(engine::PointerEventData& e) override {
        drags.push_back(e);
        Note("Drag", e);
    }
    void OnEndDrag(engine::PointerEventData& e) override { Note("EndDrag", e); }

private:
    void Note(const char* what, const engine::PointerEventData& e) {
        received.push_back(e);
        if (journal) journal->push_back(label + "." + what);
    }
};

// The desktop keys the engine's tests press (the engine ships no table of its own): E, T, F or
// Space, Q on the controls of those names, WASD and the arrows walk, Esc pauses; and the
// controller's A, X, B, the right trigger or shoulder, Start.
inline engine::KeyboardControls DesktopKeys() {
    using engine::PadButton;
    using engine::PadKey;
    engine::KeyboardControls k;
    k.buttons = {{SDLK_e, "Use"}, {SDLK_t, "Take"}, {SDLK_f, "Fire"}, {SDLK_SPACE, "Fire"}, {SDLK_q, "Exit"},
                 {PadKey(PadButton::A), "Use"}, {PadKey(PadButton::X), "Take"}, {PadKey(PadButton::B), "Exit"},
                 {PadKey(PadButton::RightTrigger), "Fire"}, {PadKey(PadButton::RightShoulder), "Fire"}};
    k.directions = {{SDLK_w, {0, 1}},  {SDLK_UP, {0, 1}},    {SDLK_s, {0, -1}}, {SDLK_DOWN, {0, -1}},
                    {SDLK_a, {-1, 0}}, {SDLK_LEFT, {-1, 0}}, {SDLK_d, {1, 0}},  {SDLK_RIGHT, {1, 0}}};
    k.pauseKeys = {SDLK_ESCAPE, PadKey(PadButton::Start)};
    return k;
}

// A headless engine with an event system, a 1920 x 1080 screen and one canvas at that
// reference resolution, so canvas units are pixels until a test resizes the screen.
class UiFixture : public testing_support::CanvasFixture {
protected:
    UiFixture() : CanvasFixture(1920, 1080) { events.keyboard = DesktopKeys(); }

    // MakeRect plus an image and a recorder writing into the journal under the object's name.
    engine::UIImage* MakeImage(const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                               engine::GameObject* parent = nullptr) {
        engine::RectTransform* r = MakeRect(name, pos, size, parent);
        auto* image = r->gameObject()->AddComponent<engine::UIImage>();
        r->gameObject()->AddComponent<PointerRecorder>(&journal, name);
        return image;
    }
    static PointerRecorder* RecorderOf(const engine::Component* c) {
        return c->gameObject()->GetComponent<PointerRecorder>();
    }
    // The journal entries so far, then cleared.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(journal);
        return out;
    }

    // Declared after the engine (in the base), so it leaves the engine's modules first.
    engine::EventSystem& events = *engine::EventSystem::Install(*engine);
};

using Strings = std::vector<std::string>;

}  // namespace ui_testing
