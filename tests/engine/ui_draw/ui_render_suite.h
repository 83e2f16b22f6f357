#pragma once

#include "engine/render/render_system.h"
#include "engine/ui_draw/ui_renderer.h"
#include "tests/engine/ui_draw/ui_draw_fixture.h"
#include "tests/support/gl_fixture.h"

#include <memory>

namespace ui_draw_testing {

// The interface drawn for real: an offscreen window, the render system and the UI renderer
// installed on it. Skipped with the reason where GL cannot start.
class UiRenderSuite : public testing_support::GlSuite<UiDrawFixture, kScreenWidth, kScreenHeight> {
protected:
    void SetUp() override {
        if (!renderer) GTEST_SKIP() << SkipReason();
        system = std::make_unique<engine::RenderSystem>(renderer);
        system->SetRenderScale(1.0f);
        engine->AddModule(system.get());
        ui = std::make_unique<engine::UiRenderer>(*renderer, Fonts());
        ui->Install(*system, *window);
    }
    void TearDown() override {
        if (!system) return;
        engine->ClearScene();
        engine->RemoveModule(system.get());
        ui.reset();
    }

    engine::Image Frame() {
        Step(1);
        return ReadFrame();
    }

    std::unique_ptr<engine::RenderSystem> system;
    std::unique_ptr<engine::UiRenderer> ui;
};

}  // namespace ui_draw_testing
