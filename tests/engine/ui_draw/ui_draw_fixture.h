#pragma once

#include "tests/support/canvas_fixture.h"

#include "engine/text/font_family.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_image.h"

#include <memory>
#include <string>

namespace ui_draw_testing {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 360;

// A headless engine with a 640 x 360 screen and one canvas at the 1920 x 1080 reference, so a
// canvas unit is a third of a pixel. The game's fonts are loaded once for the whole program.
class UiDrawFixture : public testing_support::CanvasFixture {
protected:
    UiDrawFixture() : CanvasFixture(kScreenWidth, kScreenHeight) {}

    static engine::FontFamily& Fonts() {
        static engine::FontFamily fonts = engine::FontFamily::LoadGameFonts();
        return fonts;
    }

    // A rectangle filling its parent.
    engine::RectTransform* MakeStretched(const std::string& name, engine::GameObject* parent) {
        auto* r = Make(name, parent)->AddComponent<engine::RectTransform>();
        r->SetAnchors({0, 0}, {1, 1});
        r->set_sizeDelta({0, 0});
        return r;
    }
    engine::UIImage* MakeImage(const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                               engine::UIColor color, engine::GameObject* parent = nullptr) {
        auto* image = MakeRect(name, pos, size, parent)->gameObject()->AddComponent<engine::UIImage>();
        image->color = color;
        return image;
    }
    engine::Label* MakeLabel(const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                             const std::string& text, float fontSize, engine::UIColor color,
                             engine::GameObject* parent = nullptr) {
        auto* label = MakeRect(name, pos, size, parent)->gameObject()->AddComponent<engine::Label>();
        label->set_text(text);
        label->fontSize = fontSize;
        label->color = color;
        return label;
    }
    // A slider the way the interface builds one: a track image, a fill child the slider
    // stretches to its value and a round handle child it moves there.
    engine::Slider* MakeSlider(const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                               engine::UIColor track, engine::UIColor fill, engine::UIColor handle) {
        engine::UIImage* trackImage = MakeImage(name, pos, size, track);
        engine::GameObject* o = trackImage->gameObject();
        auto* fillRect = MakeStretched(name + "/Fill", o);
        fillRect->gameObject()->AddComponent<engine::UIImage>()->color = fill;
        auto* handleRect = Make(name + "/Handle", o)->AddComponent<engine::RectTransform>();
        handleRect->SetAnchors({0, 0}, {0, 1});
        handleRect->set_sizeDelta({size.y, 0});
        auto* handleImage = handleRect->gameObject()->AddComponent<engine::UIImage>();
        handleImage->color = handle;
        handleImage->shape = engine::ImageShape::Circle;
        auto* slider = o->AddComponent<engine::Slider>();
        slider->fillRect = fillRect;
        slider->handleRect = handleRect;
        slider->SetValueWithoutNotify(0);  // places the parts it did not know when it woke
        return slider;
    }
};

}  // namespace ui_draw_testing
