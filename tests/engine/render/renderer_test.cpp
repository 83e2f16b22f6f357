/*
 * Drives the renderer directly, with no scene or components: tests hand it meshes, materials and
 * matrices, then judge the picture by loose colour checks and the work by its counters. Most go
 * through Frame, which queues a grey ground and some boxes, renders, starts the overlay and reads
 * the window back. The renderer outlives each test, so SetUp puts scale, instancing and
 * environment back to known values, and a test that changes other settings must restore them
 * itself. The counters describe the latest frame, so they have to be read before another one is
 * drawn. The last test stands apart and checks in a child process how opening a window fails.
 */
#include "engine/render/renderer.h"

#include "engine/core/error.h"
#include "engine/render/window.h"
#include "tests/support/gl_fixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

using engine::CameraView;
using engine::Color;
using engine::Image;
using engine::Mat4;
using engine::DrawMaterial;
using engine::MaterialMode;
using engine::MeshData;
using engine::MeshHandle;
using engine::Renderer;
using engine::Vertex2D;
using engine::Window;
using testing_support::At;
using testing_support::AtPixel;
using testing_support::Looks;
using testing_support::Rgb;

constexpr int kWidth = 160;
constexpr int kHeight = 120;

bool IsRed(Rgb c) { return c.r > 140 && c.g < 60 && c.b < 60; }
bool IsGreen(Rgb c) { return c.g > 140 && c.r < 60 && c.b < 60; }
bool IsGrey(Rgb c) {
    return c.r > 60 && c.r < 220 && std::abs(c.r - c.g) < 12 && std::abs(c.r - c.b) < 12;
}
// Compares blue with red only, so a plain blue object would pass too. Use it where nothing blue
// but the sky can be.
bool IsSky(Rgb c) { return c.b > c.r + 20; }

// One window and renderer for the whole suite; GL tests skip when this sandbox has no GL.
class RendererTest : public testing_support::GlSuite<::testing::Test, kWidth, kHeight> {
protected:
    void SetUp() override {
        if (!renderer) GTEST_SKIP() << SkipReason();
        // These settings live in the shared renderer and would carry over from the test before:
        // several tests lower the scale, one turns instancing off, and others set fog or the light
        // direction.
        renderer->set_render_scale(1.0f);
        renderer->set_instancing(true);
        renderer->environment() = {};
        box = renderer->CreateMesh(MeshData::Box(1, 1, 1));
        plane = renderer->CreateMesh(MeshData::Plane(60, 1));
        // The camera is a fixture member and starts from its defaults in each test, so a rotation
        // or lens set by one test does not reach the next.
        camera.position = {0, 1, -5};
    }
    void TearDown() override {
        // Runs after a skipped SetUp as well, when there is no renderer and the handles were never
        // filled.
        if (!renderer) return;
        renderer->DestroyMesh(box);
        renderer->DestroyMesh(plane);
    }

    // A frame with a grey ground and the given boxes, read back from the window.
    Image Frame(const std::vector<std::pair<Mat4, DrawMaterial>>& boxes) {
        renderer->BeginFrame();
        // The ground goes first and so has queue index 0, with the boxes following from 1 in the
        // order given. The culling test relies on this when it calls WasDrawn.
        renderer->Submit(plane, grey, Mat4::Identity());
        for (const auto& [model, material] : boxes) renderer->Submit(box, material, model);
        renderer->Render(camera);
        renderer->BeginOverlay();
        Image image = ReadFrame();
        // Catches a GL error raised anywhere in the frame, even if the picture looks right. It is
        // an EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return image;
    }

    MeshHandle box;
    MeshHandle plane;
    CameraView camera;
    // Colour, texture and mode. The empty texture handle leaves the plain colour.
    DrawMaterial red{{1, 0, 0, 1}, {}, MaterialMode::Lit};
    DrawMaterial green{{0, 1, 0, 1}, {}, MaterialMode::Lit};
    DrawMaterial grey{{0.5f, 0.5f, 0.5f, 1}, {}, MaterialMode::Lit};
    // Five metres ahead of the camera and at its height, so the box covers the centre of the
    // picture.
    Mat4 inFront = Mat4::Translation(0, 1, 0);
};

TEST_F(RendererTest, BoxOverGroundUnderSky) {
    const Image image = Frame({{inFront, red}});
    ASSERT_TRUE(engine::WritePng(image, "/tmp/crosswire_render_box.png"));
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    EXPECT_TRUE(Looks(IsRed(At(image, 0.5f, 0.5f)), At(image, 0.5f, 0.5f), "red box"));
    EXPECT_TRUE(Looks(IsGrey(At(image, 0.2f, 0.9f)), At(image, 0.2f, 0.9f), "grey ground"));
    EXPECT_TRUE(Looks(IsSky(At(image, 0.2f, 0.1f)), At(image, 0.2f, 0.1f), "sky"));
    EXPECT_EQ(renderer->stats().drawCalls, 2);
    EXPECT_EQ(renderer->stats().instances, 2);
}

TEST_F(RendererTest, AnEyepieceShowsARoundFieldDarkeningToBlackBeyondIt) {
    camera.lens = 1;
    const Image image = Frame({{inFront, red}});
    // Put back at once, because the comparison frame further down must be drawn without the lens.
    camera.lens = 0;
    const Rgb centre = At(image, 0.5f, 0.5f);
    EXPECT_TRUE(Looks(IsRed(centre), centre, "the red box, untouched in the middle"));
    // Two corners and the middle of the right edge. The picture is wider than high: 0.98 across
    // lies 77 pixels from the centre, past the 60 pixels to the top edge, so a round field that
    // fits the height leaves it black.
    for (const auto& [fx, fy] : {std::pair{0.02f, 0.02f}, std::pair{0.98f, 0.5f}, std::pair{0.02f, 0.98f}}) {
        const Rgb c = At(image, fx, fy);
        EXPECT_TRUE(Looks(c.r < 8 && c.g < 8 && c.b < 8, c, "black beyond the field")) << fx << ", " << fy;
    }
    // Inside the field toward its rim the sky is shaded, not gone.
    const Rgb rim = At(image, 0.5f, 0.04f), open = At(Frame({{inFront, red}}), 0.5f, 0.04f);
    // The rim point is 55 pixels above the centre, just inside that field. It must be at least 20
    // levels darker than the same point without a lens, yet not black.
    EXPECT_LT(rim.b, open.b - 20);
    EXPECT_GT(rim.b, 10);
    // These are the counters of the second, lens-free frame: one call for the ground and one for
    // the box.
    EXPECT_EQ(renderer->stats().drawCalls, 2) << "without a lens, no extra pass";
}

TEST_F(RendererTest, MaterialColourChangesBetweenFrames) {
    EXPECT_TRUE(IsRed(At(Frame({{inFront, red}}), 0.5f, 0.5f)));
    const Image image = Frame({{inFront, green}});
    EXPECT_TRUE(Looks(IsGreen(At(image, 0.5f, 0.5f)), At(image, 0.5f, 0.5f), "green box"));
}

TEST_F(RendererTest, MirroredObjectsShowTheirOutside) {
    // A negative scale reverses the winding; the front face must still be the one drawn.
    const Rgb plain = At(Frame({{inFront, red}}), 0.5f, 0.5f);
    // Position, rotation quaternion, then scale, here -1 along x.
    const Rgb mirrored = At(Frame({{Mat4::Pose(0, 1, 0, 0, 0, 0, 1, -1, 1, 1), red}}), 0.5f, 0.5f);
    // Being red is not enough: with the wrong faces culled, the inside of the far wall would be
    // red too but lit differently. Hence the close match in brightness.
    EXPECT_NEAR(mirrored.r, plain.r, 2);
    EXPECT_TRUE(IsRed(mirrored));
}

TEST_F(RendererTest, LowerRenderScaleKeepsThePicture) {
    renderer->set_render_scale(0.5f);
    const Image image = Frame({{inFront, red}});
    ASSERT_TRUE(engine::WritePng(image, "/tmp/crosswire_render_half.png"));
    EXPECT_EQ(renderer->scene_width(), kWidth / 2);
    EXPECT_EQ(renderer->scene_height(), kHeight / 2);
    EXPECT_EQ(image.width, kWidth);  // stretched back to the window
    EXPECT_TRUE(Looks(IsRed(At(image, 0.5f, 0.5f)), At(image, 0.5f, 0.5f), "red box"));
    EXPECT_TRUE(Looks(IsGrey(At(image, 0.2f, 0.9f)), At(image, 0.2f, 0.9f), "grey ground"));
    EXPECT_TRUE(Looks(IsSky(At(image, 0.2f, 0.1f)), At(image, 0.2f, 0.1f), "sky"));

    // Out-of-range scales are clamped to 0.1 and 1 rather than refused, so zero can never give an
    // empty scene target.
    renderer->set_render_scale(0.0f);
    EXPECT_FLOAT_EQ(renderer->render_scale(), 0.1f);
    renderer->set_render_scale(3.0f);
    EXPECT_FLOAT_EQ(renderer->render_scale(), 1.0f);
}

TEST_F(RendererTest, CullsWhatTheCameraCannotSee) {
    struct Case {
        const char* name;
        Mat4 model;
        bool drawn;
    };
    // The camera stands at z = -5 looking along +z, so z = -10 is behind it, and x = -40 at 5 m
    // ahead is about 83 degrees off the axis. The stretched box is centred at x = -6 but 10 m
    // wide, so it reaches to x = -1. Culling by the centre alone would lose it.
    const Case cases[] = {
        {"in front", inFront, true},
        {"behind", Mat4::Translation(0, 1, -10), false},
        {"far left", Mat4::Translation(-40, 1, 0), false},
        {"beyond far plane", Mat4::Translation(0, 1, 2000), false},
        // Its centre is off screen but a long stretched side reaches into view.
        {"stretched into view", Mat4::Pose(-6, 1, 0, 0, 0, 0, 1, 10, 1, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame({{c.model, red}});
        EXPECT_EQ(renderer->stats().submitted, 2);
        // The ground is always in view and counts as one, so a culled box leaves one instance and
        // a drawn one makes two.
        EXPECT_EQ(renderer->stats().instances, c.drawn ? 2 : 1);
        EXPECT_EQ(renderer->stats().culled, c.drawn ? 0 : 1);
        EXPECT_TRUE(renderer->WasDrawn(0));  // the ground
        EXPECT_EQ(renderer->WasDrawn(1), c.drawn);
    }
}

TEST_F(RendererTest, SharedMeshAndMaterialDrawInOneCall) {
    camera.position = {0, 12, -14};
    // A quaternion holds the sine and cosine of half the angle, here 22.5 degrees.
    const float s = 0.38268343f, w = 0.92387953f;  // 45 degrees down about x
    camera.rotation = {s, 0, 0, w};
    std::vector<std::pair<Mat4, DrawMaterial>> boxes;
    for (int i = 0; i < 100; ++i) {
        // A ten by ten grid, 1.5 m apart and centred on the origin. For i = 37, x = (7 - 4.5) *
        // 1.5 = 3.75 and z = (3 - 4.5) * 1.5 = -2.25. At y = 0.5 the unit boxes rest on the
        // ground.
        boxes.push_back({Mat4::Translation((i % 10 - 4.5f) * 1.5f, 0.5f, (i / 10 - 4.5f) * 1.5f),
                         red});
    }
    const Image instanced = Frame(boxes);
    EXPECT_EQ(renderer->stats().drawCalls, 2);  // ground + all boxes
    EXPECT_EQ(renderer->stats().instances, 101);
    ASSERT_TRUE(engine::WritePng(instanced, "/tmp/crosswire_render_grid.png"));

    renderer->set_instancing(false);
    const Image single = Frame(boxes);
    // One call for each of the hundred boxes and one for the ground.
    EXPECT_EQ(renderer->stats().drawCalls, 101);
    EXPECT_EQ(renderer->stats().instances, 101);
    // An exact match is fair here, unlike elsewhere, since both pictures come from the same
    // renderer in the same run.
    EXPECT_EQ(instanced.rgba, single.rgba) << "both paths must draw the same picture";
}

TEST_F(RendererTest, TheSunCastsShadowsThatTheSettingSwitchesOff) {
    // Sun from the upper left: the box's shadow falls on the ground to its right, the same
    // spot mirrored to the left stays in the sun.
    renderer->environment().lightDirection = {1, -1, 0};
    // Returns the right-hand point first, then its mirror image: 0.66 and 0.34 are both 0.16 from
    // the middle. The light travels down and to the right at 45 degrees, so each point of the box
    // casts its shadow as far right as it is high.
    const auto sides = [&] {
        const Image image = Frame({{inFront, red}});
        EXPECT_TRUE(engine::WritePng(image, "/tmp/crosswire_render_shadow.png"));
        return std::pair{At(image, 0.66f, 0.675f), At(image, 0.34f, 0.675f)};
    };
    renderer->set_shadows({1024, 20.0f});
    const auto [shaded, sunny] = sides();
    EXPECT_GT(renderer->stats().shadowDrawCalls, 0);
    EXPECT_TRUE(Looks(shaded.g + 25 < sunny.g, shaded, "ground in the box's shadow"));
    EXPECT_TRUE(IsGrey(sunny));

    // A first value of zero turns shadows off, and the shadow pass must then issue no calls.
    renderer->set_shadows({0, 20.0f});
    const auto [right, left] = sides();
    EXPECT_EQ(renderer->stats().shadowDrawCalls, 0);
    // Without the shadow, nothing tells the two mirrored spots on the flat ground apart.
    EXPECT_NEAR(right.g, left.g, 3);
    // SetUp does not reset shadows, so without this later tests would run with them off.
    renderer->set_shadows({});
}

TEST_F(RendererTest, TransparentBlendsOverWhatIsBehind) {
    DrawMaterial glass{{0, 0, 1, 0.5f}, {}, MaterialMode::Transparent};
    // The glass is queued before the box behind it on purpose. If queue order decided, it would
    // blend with the ground and sky and the red would never show through, so transparent surfaces
    // have to be drawn after opaque ones.
    const Image image = Frame({{Mat4::Translation(0, 1, -2), glass}, {inFront, red}});
    const Rgb c = At(image, 0.5f, 0.5f);
    EXPECT_TRUE(Looks(c.r > 50 && c.b > 50 && c.g < 40, c, "red seen through blue glass"));
}

TEST_F(RendererTest, FogHidesDistantObjects) {
    renderer->environment().fog = engine::FogMode::Exponential;
    renderer->environment().fogDensity = 0.5f;
    renderer->environment().fogColor = {1, 1, 1, 1};
    // The box is about 25 m from the camera. At density 0.5 the exponent is around -12, which
    // leaves practically nothing of the red.
    const Rgb far = At(Frame({{Mat4::Translation(0, 1, 20), red}}), 0.5f, 0.5f);
    EXPECT_TRUE(Looks(far.r > 240 && far.g > 240 && far.b > 240, far, "fog white"));
    renderer->environment().fog = engine::FogMode::Linear;
    renderer->environment().fogStart = 10;
    renderer->environment().fogEnd = 20;
    // The box's near face is 4.5 m away, well short of the 10 m start. The fog colour is still
    // white, so any fog reaching it would lift green and blue and fail the check.
    const Rgb near = At(Frame({{inFront, red}}), 0.5f, 0.5f);
    EXPECT_TRUE(Looks(IsRed(near), near, "red box before the fog starts"));
}

// Particles and world quads (3D text) take the same fog as the surfaces: one shared source.
TEST_F(RendererTest, ParticlesAndWorldQuadsShowThroughTheSameFog) {
    enum class Kind { Particle, WorldQuad };
    struct Case {
        const char* what;
        Kind kind;
        bool fog;
    };
    const Case cases[] = {
        {"particle in clear air", Kind::Particle, false},
        {"particle deep in fog", Kind::Particle, true},
        {"world quad in clear air", Kind::WorldQuad, false},
        {"world quad deep in fog", Kind::WorldQuad, true},
    };
    const engine::Color redColor{1, 0, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one renderer, so the fog of the previous row has to be cleared.
        renderer->environment() = {};
        renderer->environment().fog = c.fog ? engine::FogMode::Exponential : engine::FogMode::None;
        renderer->environment().fogDensity = 0.5f;
        renderer->environment().fogColor = {1, 1, 1, 1};
        // Built by hand instead of through Frame, which takes only boxes and adds the ground. Here
        // the particle or quad is alone in the picture.
        renderer->BeginFrame();
        const float z = 20;
        if (c.kind == Kind::Particle) {
            // This local, like the quad below, is gone before Render runs, so the submit calls may
            // not hold on to the span they are given.
            const engine::Billboard dot{{0, 1, z}, 8.0f, redColor};
            renderer->SubmitBillboards(std::span(&dot, 1), {}, MaterialMode::Transparent);
        } else {
            // The corners go round the edge in order. The quad spans y from -2 to 4, centred on
            // the camera's height of 1, so it covers the middle of the picture.
            const engine::WorldVertex quad[4] = {{{-3, -2, z}, {0, 0}, redColor},
                                                 {{3, -2, z}, {1, 0}, redColor},
                                                 {{3, 4, z}, {1, 1}, redColor},
                                                 {{-3, 4, z}, {0, 1}, redColor}};
            renderer->SubmitWorldQuads(std::span(quad, 4), {});
        }
        renderer->Render(camera);
        renderer->BeginOverlay();
        const Image image = ReadFrame();
        const Rgb centre = At(image, 0.5f, 0.5f);
        if (c.fog)
            EXPECT_TRUE(Looks(centre.r > 240 && centre.g > 240 && centre.b > 240, centre, "fog white"));
        else
            EXPECT_TRUE(Looks(IsRed(centre), centre, "red"));
    }
}

TEST_F(RendererTest, TexturesTintTheMaterial) {
    // Top half yellow, bottom half blue; an unlit white box shows the texture as it is.
    std::vector<std::uint8_t> pixels;
    // Row 0 is the top of the picture, so the first two rows are yellow.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool top = y < 2;
            pixels.insert(pixels.end(), {std::uint8_t(top ? 255 : 0), std::uint8_t(top ? 255 : 0),
                                         std::uint8_t(top ? 0 : 255), 255});
        }
    }
    const engine::TextureHandle texture = renderer->CreateTexture(4, 4, 4, pixels.data());
    ASSERT_TRUE(texture.valid());
    DrawMaterial painted{{1, 1, 1, 1}, texture, MaterialMode::Unlit};
    // Three times as wide and high, so points above and below the centre both land on the box's
    // front.
    const Mat4 big = Mat4::Pose(0, 1, 0, 0, 0, 0, 1, 3, 3, 1);
    Image image = Frame({{big, painted}});
    ASSERT_TRUE(engine::WritePng(image, "/tmp/crosswire_render_texture.png"));
    const Rgb upper = At(image, 0.5f, 0.35f), lower = At(image, 0.5f, 0.65f);
    EXPECT_TRUE(Looks(upper.r > 200 && upper.g > 200 && upper.b < 60, upper, "yellow top"));
    EXPECT_TRUE(Looks(lower.b > 200 && lower.r < 60, lower, "blue bottom"));

    // Updating the texture shows up in the next frame; destroying it falls back to white.
    std::vector<std::uint8_t> red4(4 * 4 * 4);
    // Sets the first and last byte of each pixel, red and alpha. The rest are already zero.
    for (std::size_t i = 0; i < red4.size(); i += 4) red4[i] = red4[i + 3] = 255;
    renderer->UpdateTexture(texture, 0, 0, 4, 4, red4.data());
    // The handle stays the same through an update, so the material needs no change.
    EXPECT_TRUE(IsRed(At(Frame({{big, painted}}), 0.5f, 0.35f)));
    renderer->DestroyTexture(texture);
    // The material still carries the destroyed handle. Drawing with it must not fail, and white
    // times the white colour gives plain white.
    const Rgb white = At(Frame({{big, painted}}), 0.5f, 0.35f);
    EXPECT_TRUE(Looks(white.r > 240 && white.g > 240 && white.b > 240, white, "white"));
}

TEST_F(RendererTest, DestroyedMeshHandlesStayDead) {
    const MeshHandle old = renderer->CreateMesh(MeshData::Box(1, 1, 1));
    renderer->DestroyMesh(old);
    const MeshHandle reused = renderer->CreateMesh(MeshData::Sphere(1));
    // The freed slot is handed out again, so the index alone cannot tell the two meshes apart. The
    // handles must still differ, or an old one would silently reach the new sphere.
    EXPECT_EQ(reused.index, old.index);
    EXPECT_FALSE(reused == old);
    EXPECT_FLOAT_EQ(renderer->mesh_bounds(reused).max.y, 1.0f);
    // A dead handle gives empty bounds, neither the old box's 0.5 nor the 1.0 of the sphere now in
    // its slot.
    EXPECT_FLOAT_EQ(renderer->mesh_bounds(old).max.y, 0.0f);
    renderer->BeginFrame();
    // A dead handle is turned away at submission and not even counted.
    EXPECT_EQ(renderer->Submit(old, red, inFront), Renderer::kNotQueued);
    EXPECT_EQ(renderer->stats().submitted, 0);
    renderer->DestroyMesh(reused);
}

TEST_F(RendererTest, OverlayQuadsUsePixelsFromTheBottomLeft) {
    renderer->set_render_scale(0.5f);  // the overlay is drawn at full size regardless
    renderer->BeginFrame();
    // Nothing was submitted, so the sky fills the window down to its bottom edge. That is why a
    // point 20 pixels up can be checked for sky.
    renderer->Render(camera);
    renderer->BeginOverlay();
    // Texture v is 1 at the quad's lower edge and 0 at its upper one, so the first row of a
    // texture appears at the top.
    const auto quad = [](float x0, float y0, float x1, float y1, Color c) {
        return std::vector<Vertex2D>{{{x0, y0}, {0, 1}, c},
                                     {{x1, y0}, {1, 1}, c},
                                     {{x1, y1}, {1, 0}, c},
                                     {{x0, y1}, {0, 0}, c}};
    };
    renderer->DrawQuads2D(quad(0, 0, 20, 10, {1, 0, 0, 1}));
    // A coverage texture (as for glyphs): opaque on the left half only, tinted green.
    const std::uint8_t coverage[4] = {255, 0, 255, 0};
    // One byte per pixel is read as coverage, while the colour comes from the quad's vertices.
    const engine::TextureHandle mask = renderer->CreateTexture(2, 2, 1, coverage);
    renderer->DrawQuads2D(quad(100, 100, 140, 120, {0, 1, 0, 1}), mask);
    const Image image = ReadFrame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_TRUE(engine::WritePng(image, "/tmp/crosswire_render_overlay.png"));
    renderer->DestroyTexture(mask);

    EXPECT_TRUE(Looks(IsRed(AtPixel(image, 5, 5)), AtPixel(image, 5, 5), "red quad at the bottom left"));
    EXPECT_TRUE(Looks(IsSky(AtPixel(image, 5, 20)), AtPixel(image, 5, 20), "sky above the quad"));
    // The two columns meet at x = 120. The points at 102 and 138 keep well away from there, where
    // smoothing could mix them.
    EXPECT_TRUE(Looks(IsGreen(AtPixel(image, 102, 110)), AtPixel(image, 102, 110), "green where covered"));
    EXPECT_TRUE(Looks(IsSky(AtPixel(image, 138, 110)), AtPixel(image, 138, 110), "sky where uncovered"));
    // Two DrawQuads2D calls with different textures, counted apart from the scene's draw calls.
    EXPECT_EQ(renderer->stats().overlayDrawCalls, 2);
}

TEST(WindowTest, NoDisplayIsAClearError) {
    // In a fresh process: the video driver is chosen once per process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must exit with 0 and its stderr must contain the given text. Its exit codes tell
    // the outcomes apart: 0 for the expected message, 1 for an error with other wording, 2 if the
    // window opened after all.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            try {
                Window window;
            } catch (const engine::Error& e) {
                std::fputs(e.what(), stderr);
                // A result of 0 from find means the message begins with this text, not merely that
                // it contains it.
                std::exit(std::string(e.what()).find("no display; use --headless") == 0 ? 0 : 1);
            }
            std::exit(2);
        },
        ::testing::ExitedWithCode(0), "no display");
}

}  // namespace
