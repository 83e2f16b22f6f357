#pragma once

// Header only: it needs the interface library, which only the interface tests link.
#include "tests/support/engine_fixture.h"

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

#include <string>

namespace testing_support {

// A headless engine with a screen of the given size and one canvas (1920 x 1080 reference)
// that interface tests build under.
class CanvasFixture : public EngineFixture {
protected:
    CanvasFixture(int screenWidth, int screenHeight) {
        engine::Screen::SetSize(screenWidth, screenHeight);
        canvasObject = Make("Canvas");
        canvas = canvasObject->AddComponent<engine::Canvas>();
        canvasObject->AddComponent<engine::RectTransform>();
    }

    // A rectangle under parent (the canvas by default) with a point anchor: placed by its
    // bottom-left corner at pos (canvas units) inside the parent.
    engine::RectTransform* MakeRect(const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                                    engine::GameObject* parent = nullptr) {
        engine::GameObject* o = Make(name, parent ? parent : canvasObject);
        auto* r = o->AddComponent<engine::RectTransform>();
        r->SetAnchors({0, 0}, {0, 0});
        r->set_pivot({0, 0});
        r->set_anchoredPosition(pos);
        r->set_sizeDelta(size);
        return r;
    }

    engine::GameObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
};

}  // namespace testing_support
