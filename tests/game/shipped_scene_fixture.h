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
#include <vector>

namespace testing_support {

// One of the shipped scenes on a 1920 x 1080 screen (one canvas unit a pixel), played with a
// finger, and started again over the same data folder as the next run would be.
class ShippedSceneFixture : public GameFixture {
protected:
    static constexpr engine::Vec2 kScreen{1920, 1080};

    explicit ShippedSceneFixture(int scene) : _scene(scene) {
        UseContent({});
        Start();
    }
    ~ShippedSceneFixture() override {
        engine.reset();
        engine::Screen::SetSize(0, 0);
    }

    void Start() {
        engine::Runtime::Install(*engine);
        engine::Screen::SetSize(static_cast<int>(kScreen.x), static_cast<int>(kScreen.y));
        engine::SceneManager::LoadSceneNow(_scene);
        Step(2);
    }
    void RestartGame() {
        engine.reset();
        Restart();
        engine = std::make_unique<engine::Engine>();
        Start();
    }

    // The object at a path of names from a root ("Menu/Play/Caption"), active or not.
    engine::GameObject* At(const std::string& path) const {
        std::vector<std::string> names;
        for (size_t start = 0;;) {
            const size_t slash = path.find('/', start);
            names.push_back(path.substr(start, slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        for (engine::GameObject* o : engine->objects()) {
            if (o->transform()->parent() || o->name != names[0]) continue;
            engine::Transform* t = o->transform();
            for (size_t i = 1; t && i < names.size(); ++i) {
                engine::Transform* next = nullptr;
                for (int c = 0; c < t->childCount(); ++c)
                    if (t->GetChild(c)->gameObject()->name == names[i]) next = t->GetChild(c);
                t = next;
            }
            if (t) return t->gameObject();
        }
        ADD_FAILURE() << "no object at " << path;
        return nullptr;
    }
    void Tap(const std::string& path) {
        engine::GameObject* o = At(path);
        ASSERT_TRUE(o);
        ASSERT_TRUE(o->activeInHierarchy()) << path << " is not shown";
        engine::InputSimulator::Tap(1, engine::InputSimulator::CenterOf(*o->GetComponent<engine::RectTransform>()));
        Step(2);
    }
    // A tap at a fraction of a control's width, as a finger sets a slider.
    void Touch(const std::string& path, float fraction) {
        engine::GameObject* o = At(path);
        ASSERT_TRUE(o);
        const engine::UIRect r = o->GetComponent<engine::RectTransform>()->screenRect();
        const engine::Vec2 p{r.x + r.width * fraction, r.y + r.height / 2};
        engine::InputSimulator::PointerDown(1, p);
        Step();
        engine::InputSimulator::PointerUp(1, p);
        Step();
    }

private:
    int _scene;
};

}  // namespace testing_support
