/*
 * Checks the physics settings that come from JSON. The first test looks up the Physics file under
 * the default content roots and loads it, so it needs that content to be present where it runs.
 * The other two hand text straight to ParseSettings and expect an Error whose message holds the
 * file name passed as the second argument.
 */
#include "engine/core/error.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/content_path.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(PhysicsSettingsTest, ShippedMatrixKeepsBlastsAndPreviewsToTheirLayers) {
    static constexpr std::string_view kJson[] = {".json"};
    const auto file = ContentPath::Find("Physics", ContentPath::DefaultRoots(), kJson);
    ASSERT_TRUE(file.has_value());
    const PhysicsWorld::Settings s = PhysicsWorld::LoadSettings(*file);
    EXPECT_FLOAT_EQ(s.gravity.y, -9.81f);
    // Bit b of mask a says whether layer a meets layer b: Blast with Player reads bit 2 of mask 5,
    // Enemy with Blast bit 5 of mask 3.
    auto collide = [&](int a, int b) { return ((s.collisionMasks[a] >> b) & 1u) != 0; };
    // Written out by hand, and only the name at 5 is compared with the file, so reordering the
    // layers there means changing these too.
    const int Default = 0, Ground = 1, Player = 2, Enemy = 3, Rocket = 4, Blast = 5, Preview = 6;
    EXPECT_EQ(s.layerNames[Blast], "Blast");
    EXPECT_TRUE(collide(Blast, Player));
    EXPECT_TRUE(collide(Enemy, Blast));
    EXPECT_FALSE(collide(Blast, Default));
    EXPECT_FALSE(collide(Ground, Blast));
    EXPECT_TRUE(collide(Preview, Ground));
    EXPECT_FALSE(collide(Player, Preview));
    EXPECT_TRUE(collide(Rocket, Enemy));
    EXPECT_FALSE(collide(Rocket, Preview));
    EXPECT_TRUE(collide(Default, Player));
}

TEST(PhysicsSettingsTest, BrokenDataNamesTheFile) {
    const char* broken[] = {
        "{ not json",
        R"({"gravity": [0, 1]})",
        R"({"layers": ["A"], "collisionMatrix": {"A": ["B"]}})",
        R"({"solverIterations": 0})",
    };
    for (const char* text : broken) {
        try {
            PhysicsWorld::ParseSettings(text, "Physics.json");
            ADD_FAILURE() << text;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("Physics.json"), std::string::npos);
        }
    }
}

TEST(PhysicsSettingsTest, HostileValuesAreRefusedWithTheirReason) {
    struct Case {
        const char* text;
        const char* message;
    };
    // 1e999 is too large even for a double, while -1e39 fits a double but not a float. 4294967306
    // is 2^32 + 10, which would pass as 10 if cut to 32 bits before the range check.
    const Case cases[] = {
        {R"({"gravity": [0, 1e999, 0]})", "number overflow"},
        {R"({"gravity": [0, -1e39, 0]})", "beyond float range"},
        {R"({"solverIterations": 1001})", "from 1 to 1000"},
        {R"({"solverIterations": 2147483647})", "from 1 to 1000"},
        {R"({"solverIterations": 4294967306})", "from 1 to 1000"},
        {R"({"solverIterations": 18446744073709551615})", "from 1 to 1000"},
        {R"({"solverIterations": -3})", "from 1 to 1000"},
        {R"({"solverIterations": 1e30})", "from 1 to 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            PhysicsWorld::ParseSettings(c.text, "Physics.json");
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("Physics.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // The upper limit itself is accepted; with 1001 refused above, this pins the edge.
    EXPECT_EQ(PhysicsWorld::ParseSettings(R"({"solverIterations": 1000})", "Physics.json").solverIterations, 1000);
}

}  // namespace
