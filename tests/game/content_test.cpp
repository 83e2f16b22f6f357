#include "tests/game/game_fixture.h"
#include <pugixml.hpp>

#include "game/Scripts/Settings/settings.h"
#include "game/Scripts/Vehicle/vehicle.h"
#include "game/Translator/language.h"
#include "game/Translator/translate_settings.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/runtime.h"
#include "engine/platform/text_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using Varnelo::Translator::Language;
using Varnelo::Translator::TranslateSettings;

// The shipped content, as the game loads it.
class ShippedContentTest : public game_testing::GameFixture {
protected:
    // The base constructor has already selected the fixture folder, so the empty path is needed to
    // move the loader to the default roots before a test body loads anything.
    ShippedContentTest() { UseContent({}); }
};

TEST_F(ShippedContentTest, SettingsGiveAPlayableFirstRun) {
    auto settings = engine::Assets::Load<Settings>("Settings");
    ASSERT_TRUE(settings);
    for (float chance : {settings->_tankChance, settings->_btrChance, settings->_solderChance}) EXPECT_EQ(chance, 1);
    for (float volume : {settings->_effectVolume, settings->_voiceVolume, settings->_musicVolume}) {
        EXPECT_GT(volume, 0);
        EXPECT_LE(volume, 1);
    }
    EXPECT_GT(settings->_ptyrSensitive, 0);
    EXPECT_GT(settings->_cameraSensitive, 0);
    EXPECT_GT(settings->_resolution, 0.1f);
    EXPECT_LE(settings->_resolution, 1);
    // A first run looks and aims as it always has: up and down as fast as sideways, no gyro.
    EXPECT_EQ(settings->_verticalLook, 1);
    EXPECT_FALSE(settings->_gyro);
    EXPECT_FALSE(settings->_gyroInvertX);
    EXPECT_FALSE(settings->_gyroInvertY);
    EXPECT_GT(settings->_gyroSensitiveX, 0);
    EXPECT_GT(settings->_gyroSensitiveY, 0);
}

TEST_F(ShippedContentTest, EveryLanguageTranslatesTheSameIds) {
    auto settings = TranslateSettings::Load();
    ASSERT_FALSE(settings->languages.empty());
    EXPECT_FALSE(settings->startLanguageLikeSystem);
    EXPECT_NE(std::find(settings->languages.begin(), settings->languages.end(), settings->startLanguage), settings->languages.end())
        << "the start language is one of the list";

    std::set<std::string> reference;
    for (size_t i = 0; i < settings->languages.size(); ++i) {
        const std::string code = Language::ConvertToISO(settings->languages[i]);
        const pugi::xml_node root = settings->GetDocument(static_cast<int>(i)).document_element();
        ASSERT_TRUE(root) << code;
        std::set<std::string> ids;
        for (pugi::xml_node child : root.children()) {
            EXPECT_TRUE(ids.insert(child.attribute("id").value()).second) << code << ": " << child.attribute("id").value();
            // Every text takes its values: at most two placeholders, braces balanced.
            const std::vector<std::string> values = {"1", "2"};
            EXPECT_NO_THROW((void)engine::FormatNumbered(child.child_value(), values)) << code << ": " << child.child_value();
        }
        if (i == 0) reference = ids;
        else EXPECT_EQ(ids, reference) << code;
    }
    EXPECT_GT(reference.size(), 20u);
}

// A drawn wheel is put on its collider's pose exactly, so whatever stands it on its edge is below
// it: every part of it turns about the axle (the collider's right), none lies flat under the body.
TEST_F(ShippedContentTest, EveryDrawnWheelStandsOnItsEdge) {
    engine::Runtime::Install(*engine);  // the prefabs name their physics layers
    for (const char* path : {"Prefabs/Car", "Prefabs/BTR"}) {
        auto prefab = engine::Assets::Load<engine::Prefab>(path);
        ASSERT_TRUE(prefab) << path;
        auto* vehicle = prefab->Template()->GetComponent<Vehicle>();
        ASSERT_TRUE(vehicle) << path;
        int drawn = 0;
        for (const Vehicle::Wheel& wheel : vehicle->wheels) {
            const engine::Transform* model = wheel.model.get();
            if (!model) continue;
            for (engine::MeshRenderer* r : model->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true)) {
                const engine::Vec3 axis = engine::Quat::Inverse(model->rotation()) * (r->transform()->rotation() * engine::Vec3::up());
                EXPECT_GT(std::abs(axis.x), 0.99f) << path << ": " << model->name() << "/" << r->gameObject()->name;
                ++drawn;
            }
        }
        EXPECT_GT(drawn, 0) << path << " draws no wheel";
    }
}

}  // namespace
