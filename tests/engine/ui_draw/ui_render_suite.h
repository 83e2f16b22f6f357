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
        system = engine::RenderSystem::Install(*engine, renderer);
        system->SetRenderScale(1.0f);
        ui = std::make_unique<engine::UiRenderer>(*renderer, Fonts());
        ui->Install(*system, *window);
    }
    void TearDown() override {
        if (!system) return;
        engine->ClearScene();
        // The interface renderer unplugs itself from the render system, so it goes first.
        ui.reset();
        engine->RemoveModule(system);
        system = nullptr;
    }

    engine::Image Frame() {
        Step(1);
        return ReadFrame();
    }

    engine::RenderSystem* system = nullptr;
    std::unique_ptr<engine::UiRenderer> ui;
};

}  // namespace ui_draw_testing
