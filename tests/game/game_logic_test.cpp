/*
 * Checks the game-logic flag stored in the type registry, first against the real class of each
 * component that can be created, then against a short list of names with known answers. Both tests
 * register the engine types before they read the registry.
 */
#include "game/TAP/ghost_tap.h"
#include "game/TAP/rotation_setter.h"
#include "game/TAP/taker.h"

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/data/registry.h"
#include "engine/runtime/runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// What a carried copy is stripped of is decided by the type, never by its registration: every
// component the game registers is game logic, and none of the engine's is.
TEST(GameLogicTest, EveryGameComponentIsGameLogicAndNoEngineComponentIs) {
    engine::Runtime::RegisterEngineTypes();
    int game = 0;
    int engineOwn = 0;
    for (const engine::TypeReflection* t : engine::RegisteredTypes()) {
        // The check needs a live object, so other kinds of type and components without a factory
        // are passed over.
        if (t->kind != engine::TypeKind::Component || !t->info || !t->info->create) continue;
        const std::unique_ptr<engine::Component> made = t->info->create();
        if (!made) continue;
        const engine::Component& c = *made;
        // Taking typeid of a reference yields the class of the created object; taking it of the
        // pointer would not.
        const bool fromEngine = engine::IsEngineType(typeid(c));
        (fromEngine ? engineOwn : game) += 1;
        EXPECT_EQ(t->info->gameLogic, !fromEngine) << t->name;
    }
    // With an empty registry the loop would pass without checking anything, so both groups must
    // have turned up.
    EXPECT_GT(game, 0);
    EXPECT_GT(engineOwn, 0);
}

TEST(GameLogicTest, KnownTypesByName) {
    engine::Runtime::RegisterEngineTypes();
    struct Known {
        const char* name;
        bool gameLogic;
    };
    const Known known[] = {
        {"GameController", true}, {"Tutorial", true},      {"TranslatedText", true}, {"Taker", true},
        {"GhostTAP", true},       {"RotationSetter", true}, {"MeshRenderer", false}, {"Camera", false},
        {"RigidBody", false},     {"BoxCollider", false},  {"AudioSource", false},   {"Animator", false},
    };
    for (const Known& k : known) {
        const engine::TypeReflection* t = engine::FindType(k.name);
        // These two stop the test because the next line dereferences both pointers.
        ASSERT_NE(t, nullptr) << k.name;
        ASSERT_NE(t->info, nullptr) << k.name;
        EXPECT_EQ(t->info->gameLogic, k.gameLogic) << k.name;
    }
}

}  // namespace
