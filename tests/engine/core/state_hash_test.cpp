/*
 * Checks that the engine's state hash repeats for an unchanged scene and differs after a change to
 * a pose, a parent, an active flag or the number of objects. The fixture builds A with B below it,
 * and C apart; the first test applies one change at a time, compares, undoes it and compares
 * again. The second works on bare hash objects, without a scene.
 */
#include "engine/core/state_hash.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using engine::GameObject;
using engine::Quat;
using engine::StateHash;
using engine::Vec3;

class StateHashTest : public testing_support::EngineFixture {
protected:
    StateHashTest() {
        a = Make("A");
        b = Make("B", a);
        c = Make("C");
        a->transform()->set_localPosition({1, 2, 3});
        b->transform()->set_localRotation(Quat::Euler(10, 20, 30));
        c->transform()->set_localScale({2, 2, 2});
    }
    // Starts from a new StateHash each time: added values accumulate, so a reused one would differ
    // even for an unchanged scene.
    [[nodiscard]] uint64_t Hash() const {
        StateHash h;
        h.AddScene(*engine);
        return h.value();
    }

    GameObject* a = nullptr;
    GameObject* b = nullptr;
    GameObject* c = nullptr;
};

TEST_F(StateHashTest, TheSameSceneGivesTheSameValueAndAnyChangeOfPoseOrActivityAnother) {
    const uint64_t base = Hash();
    EXPECT_EQ(Hash(), base);
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
    };
    // Each undo must restore the scene exactly, because all cases share one base value. The zero's
    // sign needs a hash of the bits, as -0.0f == 0.0f. Undoing "one object more" relies on the
    // newest object being last in the list.
    const Case cases[] = {
        {"a position by one step of the float", [&] { a->transform()->set_localPosition({std::nextafter(1.0f, 2.0f), 2, 3}); },
         [&] { a->transform()->set_localPosition({1, 2, 3}); }},
        {"a zero's sign", [&] { c->transform()->set_localPosition({-0.0f, 0, 0}); }, [&] { c->transform()->set_localPosition({}); }},
        {"a rotation", [&] { b->transform()->set_localRotation(Quat::Euler(10, 20, 31)); },
         [&] { b->transform()->set_localRotation(Quat::Euler(10, 20, 30)); }},
        {"a scale", [&] { c->transform()->set_localScale({2, 2, 3}); }, [&] { c->transform()->set_localScale({2, 2, 2}); }},
        {"an active flag", [&] { c->SetActive(false); }, [&] { c->SetActive(true); }},
        // Same local values under another parent: the world position tells.
        {"a parent", [&] { b->transform()->SetParent(c->transform(), false); }, [&] { b->transform()->SetParent(a->transform(), false); }},
        {"one object more", [&] { Make("D"); }, [&] { engine->DestroyImmediate(engine->objects().back()); }},
    };
    for (const Case& k : cases) {
        k.change();
        EXPECT_NE(Hash(), base) << k.what;
        k.undo();
        EXPECT_EQ(Hash(), base) << k.what << " (undone)";
    }
}

TEST(StateHashValueTest, NumbersAddedInAnotherOrderGiveAnotherValue) {
    StateHash one, two;
    one.Add(std::int64_t{1});
    one.Add(2.0f);
    two.Add(2.0f);
    two.Add(std::int64_t{1});
    EXPECT_NE(one.value(), two.value());
    // Two hex digits for each of the 8 bytes, leading zeros kept.
    EXPECT_EQ(one.hex().size(), 16u);
    EXPECT_EQ(StateHash().hex(), "cbf29ce484222325");  // FNV-1a's offset basis: nothing added
}

}  // namespace
