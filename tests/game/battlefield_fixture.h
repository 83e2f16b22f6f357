#pragma once

#include "tests/game/game_fixture.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/scene_manager.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/input_simulator.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testing_support {

// The shipped battlefield on a 1920 x 1080 screen (one canvas unit a pixel), played with a
// finger, and started again over the same data folder as the next run would be.
class BattlefieldFixture : public GameFixture {
protected:
    static constexpr engine::Vec2 kScreen{1920, 1080};
    static constexpr int kBattlefield = 1;

    BattlefieldFixture() {
        UseContent({});
        Start();
    }
    ~BattlefieldFixture() override {
        engine.reset();
        engine::Screen::SetSize(0, 0);
    }

    void Start() {
        engine::Runtime::Install(*engine);
        engine::Screen::SetSize(static_cast<int>(kScreen.x), static_cast<int>(kScreen.y));
        engine::SceneManager::LoadSceneNow(kBattlefield);
        Step(2);
    }
    void RestartGame() {
        engine.reset();
        Restart();
        engine = std::make_unique<engine::Engine>();
        Start();
    }

    // The object at "Root/child/..." (active or not).
    engine::GameObject* At(const std::string& path) const {
        const size_t slash = path.find('/');
        engine::GameObject* root = nullptr;
        for (engine::GameObject* o : engine->objects())
            if (!o->transform()->parent() && o->name == path.substr(0, slash)) root = o;
        if (root && slash != std::string::npos) {
            const engine::Transform* t = root->transform()->Find(path.substr(slash + 1));
            root = t ? t->gameObject() : nullptr;
        }
        EXPECT_TRUE(root) << "no object at " << path;
        return root;
    }
    void Tap(const std::string& path) {
        engine::GameObject* o = At(path);
        ASSERT_TRUE(o);
        ASSERT_TRUE(o->activeInHierarchy()) << path << " is not shown";
        engine::InputSimulator::Tap(1, engine::InputSimulator::CenterOf(*o->GetComponent<engine::RectTransform>()));
        Step(2);
    }
};

}  // namespace testing_support
