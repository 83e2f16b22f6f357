/*
 * Tests asset loading by path: which paths are refused, when a load returns the cached object, and
 * how a missing file is reported. A refused path throws, whereas a well-formed path without a file
 * gives null.
 */
#include "engine/data/asset.h"

#include "engine/data/registry.h"
#include "tests/engine/data/data_test_types.h"

#include <gtest/gtest.h>

namespace {

using namespace datatest;

class AssetTest : public ::testing::Test {
protected:
    // The roots are global state, so each test sets them before its first load.
    AssetTest() { engine::Assets::SetRoots({Fixtures()}); }
};

class RefusedPath : public AssetTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RefusedPath, RaisesAnError) {
    EXPECT_THROW(engine::Assets::Load<engine::TextAsset>(GetParam()), engine::Error);
    EXPECT_THROW(engine::Assets::Load<Tuning>(GetParam()), engine::Error);
}

// The explicit length 7 keeps the null character inside the string; a plain literal would end at
// "Tun".
INSTANTIATE_TEST_SUITE_P(Assets, RefusedPath,
                         ::testing::Values("../x", "/etc/passwd", "a\\b", std::string("Tun\0ing", 7), "Notes/../../x", ""));

TEST_F(AssetTest, CachedUntilDestroyedThenLoadedAgain) {
    auto first = engine::Assets::Load<engine::TextAsset>("Notes/hello");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text, "hello there\n");
    EXPECT_EQ(first->path(), "Notes/hello");
    EXPECT_EQ(engine::Assets::Load<engine::TextAsset>("Notes/hello"), first);
    // A leading "./" leads to the same cache entry.
    EXPECT_EQ(engine::Assets::Load<engine::TextAsset>("./Notes/hello"), first);

    // The test still holds the old object, so it can be queried, and its address cannot be reused
    // by the next load.
    engine::Assets::Destroy(first);
    EXPECT_TRUE(first->destroyed());
    auto again = engine::Assets::Load<engine::TextAsset>("Notes/hello");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    EXPECT_FALSE(again->destroyed());
}

TEST_F(AssetTest, DataAssetsHoldTheirRegisteredFields) {
    auto tuning = engine::Assets::Load<Tuning>("Tuning");
    ASSERT_NE(tuning, nullptr);
    EXPECT_FLOAT_EQ(tuning->gain, 2.5f);
    EXPECT_EQ(tuning->steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(tuning->mode, Mode::Flee);
    // Asking by the base type returns the same cached object.
    EXPECT_EQ(engine::Assets::Load<engine::Asset>("Tuning"), tuning);
    tuning->Destroy();
    EXPECT_NE(engine::Assets::Load<Tuning>("Tuning"), tuning);
}

TEST_F(AssetTest, MissingAssetIsAbsent) {
    EXPECT_EQ(engine::Assets::Load<engine::TextAsset>("Notes/absent"), nullptr);
    EXPECT_EQ(engine::Assets::Load<Tuning>("Nothing/Here"), nullptr);
}

}  // namespace
