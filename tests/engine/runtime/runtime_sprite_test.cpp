// Sprites through the loader the runtime registers: PNG pixels as they are in the file, cached
// by Assets, and the HUD sprites the build draws.
#include "tests/engine/runtime/runtime_fixture.h"

#include "engine/core/error.h"
#include "engine/render/image.h"
#include "engine/render/sprite.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace {

class RuntimeSpriteTest : public runtime_testing::RuntimeFixture {
protected:
    RuntimeSpriteTest() {
        content = std::filesystem::temp_directory_path() / ("crosswire_runtime_sprites_" + std::to_string(getpid()));
        std::filesystem::create_directories(content / "sprites");
    }
    ~RuntimeSpriteTest() override { std::filesystem::remove_all(content); }

    std::filesystem::path content;
};

TEST_F(RuntimeSpriteTest, PngLoadsWithItsPixelsAndIsCached) {
    // Three by two, top row first, with a half-clear pixel: every byte must come back as written.
    engine::Image png;
    png.width = 3;
    png.height = 2;
    png.rgba = {255, 0, 0, 255,  0, 255, 0, 255,  0, 0, 255, 255,
                10, 20, 30, 128, 255, 255, 255, 0, 200, 100, 50, 255};
    ASSERT_TRUE(engine::WritePng(png, (content / "sprites/probe.png").string()));
    engine::Assets::SetRoots({content});

    const std::shared_ptr<engine::Sprite> sprite = engine::Assets::Load<engine::Sprite>("sprites/probe");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width(), 3);
    EXPECT_EQ(sprite->height(), 2);
    EXPECT_EQ(sprite->name, "probe");
    EXPECT_EQ(sprite->image().rgba, png.rgba);
    // By name and by path it is the one cached asset, until the cache lets go.
    EXPECT_EQ(engine::Sprite::Load("probe"), sprite);
    EXPECT_EQ(engine::Assets::PathOf(sprite.get()), "sprites/probe");
    engine::Assets::ClearCache();
    const std::shared_ptr<engine::Sprite> again = engine::Sprite::Load("probe");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, sprite);
    EXPECT_EQ(again->image().rgba, png.rgba);
}

TEST_F(RuntimeSpriteTest, MissingGivesNullAndBrokenFileOrPathRaises) {
    std::ofstream(content / "sprites/broken.png") << "not a picture";
    engine::Assets::SetRoots({content});
    EXPECT_EQ(engine::Sprite::Load("absent"), nullptr);
    try {
        (void)engine::Sprite::Load("broken");
        ADD_FAILURE() << "a broken file loaded";
    } catch (const engine::Error& e) {
        EXPECT_NE(std::string(e.what()).find("broken.png"), std::string::npos) << e.what();
    }
    EXPECT_THROW((void)engine::Sprite::Load("../Settings"), engine::Error);
}

TEST_F(RuntimeSpriteTest, HudSpritesAreShippedAsTintableWhiteOnClear) {
    for (const char* name : {"stick_ring", "crosshair"}) {
        SCOPED_TRACE(name);
        const std::shared_ptr<engine::Sprite> sprite = engine::Sprite::Load(name);
        ASSERT_NE(sprite, nullptr) << "the build draws it into its content folder";
        ASSERT_EQ(sprite->width(), sprite->height());
        ASSERT_GE(sprite->width(), 64);
        // The corners are clear; somewhere it is solid white, so the image colour is what shows.
        EXPECT_EQ(sprite->image().pixel(0, 0)[3], 0);
        bool solidWhite = false;
        const std::vector<std::uint8_t>& px = sprite->image().rgba;
        for (std::size_t i = 0; i + 3 < px.size() && !solidWhite; i += 4)
            solidWhite = px[i] == 255 && px[i + 1] == 255 && px[i + 2] == 255 && px[i + 3] == 255;
        EXPECT_TRUE(solidWhite);
    }
}

TEST_F(RuntimeSpriteTest, CounterBadgesAreADarkPlateWithTheSilhouetteAtTheLeftEnd) {
    for (const char* name : {"badge_tank", "badge_carrier", "badge_soldier"}) {
        SCOPED_TRACE(name);
        const std::shared_ptr<engine::Sprite> sprite = engine::Sprite::Load(name);
        ASSERT_NE(sprite, nullptr) << "the build draws it into its content folder";
        ASSERT_EQ(sprite->width(), 4 * sprite->height());
        const engine::Image& image = sprite->image();
        EXPECT_EQ(image.pixel(0, 0)[3], 0) << "rounded corners";
        // The plate's middle, where the number stands, is dark and half clear; the icon's white
        // is all within the left three eighths, which the label's padding keeps free of text.
        const auto* middle = image.pixel(image.width * 5 / 8, image.height / 2);
        EXPECT_LT(middle[0], 40);
        EXPECT_GT(middle[3], 60);
        EXPECT_LT(middle[3], 200);
        int whiteLeft = 0, whiteElsewhere = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const auto* p = image.pixel(x, y);
                if (p[0] > 200 && p[3] > 200) ++(x < image.width * 3 / 8 ? whiteLeft : whiteElsewhere);
            }
        EXPECT_GT(whiteLeft, 150);
        EXPECT_EQ(whiteElsewhere, 0);
    }
}

}  // namespace
