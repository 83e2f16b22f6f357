// Draws the interface's sprites as PNG files into the given folder, and the pictures that
// materials tint into a second one. White shapes with soft edges, so an image's or a material's
// colour tints them; the output depends on nothing but this program.

#include "icon.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace {

// What a pixel centre (x, y from the picture's centre, in pixels) gets: white of some coverage,
// laid over a dark rim of some coverage.
struct Paint {
    float white = 0;
    float dark = 0;
};

// Coverage of a shape whose signed distance (negative inside) is d pixels from a pixel centre.
float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

float Circle(float x, float y, float r) { return std::hypot(x, y) - r; }

float Box(float x, float y, float halfW, float halfH) {
    const float dx = std::fabs(x) - halfW;
    const float dy = std::fabs(y) - halfH;
    return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f);
}

bool WriteSized(const std::filesystem::path& path, int width, int height, const std::function<Paint(float, float)>& paint) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    const float halfW = width * 0.5f, halfH = height * 0.5f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Paint p = paint(x + 0.5f - halfW, y + 0.5f - halfH);
            // White over a half-opaque black rim, kept as straight (not premultiplied) colour.
            const float rimAlpha = 0.55f * p.dark * (1.0f - p.white);
            const float alpha = p.white + rimAlpha;
            const float grey = alpha > 0.0f ? p.white / alpha : 1.0f;
            std::uint8_t* px = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            px[0] = px[1] = px[2] = static_cast<std::uint8_t>(std::lround(grey * 255.0f));
            px[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
        }
    }
    if (stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
        std::fprintf(stderr, "spritegen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool Write(const std::filesystem::path& path, int size, const std::function<Paint(float, float)>& paint) {
    return WriteSized(path, size, size, paint);
}

// The stick's base: a bold ring around a faint disc.
Paint StickRing(float x, float y) {
    constexpr float kOuter = 124.0f;
    constexpr float kWidth = 14.0f;
    const float r = std::hypot(x, y);
    const float ring = Cover(std::fabs(r - (kOuter - kWidth * 0.5f)) - kWidth * 0.5f);
    const float disc = Cover(r - kOuter) * 0.22f;
    return {std::max(ring, disc), 0.0f};
}

// The sight: four arms around an open middle and a centre dot, each with a dark rim so it reads
// against a bright sky as well as dark ground.
Paint Crosshair(float x, float y) {
    constexpr float kGap = 12.0f;
    constexpr float kReach = 54.0f;
    constexpr float kHalfThickness = 2.5f;
    constexpr float kRim = 2.0f;
    const float armMid = (kGap + kReach) * 0.5f;
    const float armHalf = (kReach - kGap) * 0.5f;
    float d = Circle(x, y, 3.0f);
    d = std::min(d, Box(x - armMid, y, armHalf, kHalfThickness));
    d = std::min(d, Box(x + armMid, y, armHalf, kHalfThickness));
    d = std::min(d, Box(x, y - armMid, kHalfThickness, armHalf));
    d = std::min(d, Box(x, y + armMid, kHalfThickness, armHalf));
    return {Cover(d), Cover(d - kRim)};
}

// The round buttons: a disc that the image tints, with a dark icon cut into it, so hiding the
// image hides the whole control (no separate caption that would stay behind).
constexpr float kDisc = 120.0f;

Paint Button(float x, float y, float icon) {
    const float disc = Cover(Circle(x, y, kDisc));
    const float cut = Cover(icon) * disc;
    return {disc * (1.0f - cut), cut};
}

float Segment(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t) - halfWidth;
}

// Fire: a target, two rings and a dot.
Paint FireButton(float x, float y) {
    const float r = std::hypot(x, y);
    float d = std::fabs(r - 62.0f) - 9.0f;
    d = std::min(d, std::fabs(r - 30.0f) - 8.0f);
    d = std::min(d, r - 9.0f);
    return Button(x, y, d);
}

// Use: a hand reaching out, four fingers and a thumb over the palm (a cog read as settings).
Paint UseButton(float x, float y) {
    float d = Box(x - 4.0f, y - 22.0f, 34.0f, 30.0f) - 8.0f;
    for (int i = 0; i < 4; ++i) {
        const float fx = -30.0f + 20.0f * static_cast<float>(i);
        const float tip = i == 0 || i == 3 ? -38.0f : -56.0f;
        d = std::min(d, Segment(x, y, fx, 10.0f, fx, tip, 8.5f));
    }
    d = std::min(d, Segment(x, y, 38.0f, 34.0f, 64.0f, 0.0f, 9.0f));
    d = std::min(d, Box(x - 4.0f, y - 66.0f, 28.0f, 12.0f));
    return Button(x, y, d);
}

// Take: an arrow pointing up into an open hand's cup.
Paint TakeButton(float x, float y) {
    float d = Segment(x, y, 0, 55, 0, -35, 9.0f);
    d = std::min(d, Segment(x, y, 0, -45, -32, -12, 9.0f));
    d = std::min(d, Segment(x, y, 0, -45, 32, -12, 9.0f));
    d = std::min(d, Segment(x, y, -55, 40, 55, 40, 8.0f));
    return Button(x, y, d);
}

// Exit: a cross.
Paint ExitButton(float x, float y) {
    const float d = std::min(Segment(x, y, -45, -45, 45, 45, 11.0f), Segment(x, y, -45, 45, 45, -45, 11.0f));
    return Button(x, y, d);
}

// The drone warning: a four-rotor drone seen from above.
Paint DroneIcon(float x, float y) {
    float d = std::min(Segment(x, y, -60, -60, 60, 60, 7.0f), Segment(x, y, -60, 60, 60, -60, 7.0f));
    d = std::min(d, Box(x, y, 18.0f, 18.0f));
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) d = std::min(d, std::fabs(Circle(x - sx * 62.0f, y - sy * 62.0f, 26.0f)) - 5.0f);
    return {Cover(d), Cover(d - 4.0f)};
}

// The counters' badges: a dark plate (as the rim) with the kind's white silhouette at its left
// end, where the count's number stands beside it. Pictures are 256 x 64; y grows downward.
constexpr float kBadgeHalfW = 128.0f, kBadgeHalfH = 32.0f;
constexpr float kBadgeIconX = -92.0f;

Paint Badge(float x, float y, float icon) {
    const float plate = Cover(Box(x, y, kBadgeHalfW - 14.0f, kBadgeHalfH - 14.0f) - 12.0f);
    return {Cover(icon) * plate, plate};
}

// A tank side on: tracks with road wheels, a hull, a turret and a long barrel.
Paint TankBadge(float x, float y) {
    const float ix = x - kBadgeIconX, iy = y;
    float d = Box(ix, iy - 9.0f, 27.0f, 6.0f) - 3.0f;
    for (int i = 0; i < 5; ++i) d = std::max(d, -Circle(ix + 20.0f - 10.0f * static_cast<float>(i), iy - 9.0f, 3.0f));
    d = std::min(d, Box(ix - 1.0f, iy + 1.0f, 24.0f, 4.0f));
    d = std::min(d, Box(ix - 4.0f, iy + 9.0f, 11.0f, 4.0f) - 3.0f);
    d = std::min(d, Segment(ix, iy, 6.0f, -9.0f, 38.0f, -12.0f, 2.2f));
    return Badge(x, y, d);
}

// A carrier side on: a boat-shaped hull, a small turret and four wheels.
Paint CarrierBadge(float x, float y) {
    const float ix = x - kBadgeIconX, iy = y;
    float d = Box(ix - 2.0f, iy + 1.0f, 24.0f, 6.0f) - 2.0f;
    d = std::min(d, Segment(ix, iy, 20.0f, -6.0f, 31.0f, 1.0f, 4.5f));
    d = std::min(d, Box(ix + 2.0f, iy + 12.0f, 6.0f, 3.0f) - 2.0f);
    d = std::min(d, Segment(ix, iy, 6.0f, -12.0f, 24.0f, -13.0f, 1.6f));
    for (int i = 0; i < 4; ++i) d = std::min(d, Circle(ix - 20.0f + 12.0f * static_cast<float>(i), iy - 10.0f, 5.5f));
    return Badge(x, y, d);
}

// A soldier: helmeted head, body, legs apart, a rifle held across.
Paint SoldierBadge(float x, float y) {
    const float ix = (x - kBadgeIconX) / 1.25f, iy = y / 1.25f;
    float d = Circle(ix, iy + 13.5f, 4.5f);
    // The helmet: the upper half of a disc over the head.
    d = std::min(d, std::max(Circle(ix, iy + 16.0f, 7.0f), iy + 16.0f));
    d = std::min(d, Segment(ix, iy, 0.0f, -5.0f, 0.0f, 5.0f, 5.0f));
    d = std::min(d, Segment(ix, iy, 0.0f, 6.0f, -6.0f, 20.0f, 2.8f));
    d = std::min(d, Segment(ix, iy, 0.0f, 6.0f, 6.0f, 20.0f, 2.8f));
    d = std::min(d, Segment(ix, iy, -11.0f, -3.0f, 15.0f, 8.0f, 1.7f));
    return Badge(x, y, d * 1.25f);
}

bool WriteWide(const std::filesystem::path& path, const std::function<Paint(float, float)>& paint) {
    return WriteSized(path, 256, 64, paint);
}

// The blocked placement preview's pattern: diagonal stripes, tinted ones between dark ones, so
// "can't put" reads as a pattern without its colour. Repeats seamlessly across a surface.
Paint Stripes(float x, float y) {
    constexpr float kPeriod = 16.0f;
    const float along = std::fmod(x + y + 1024.0f, kPeriod);
    const float d = std::fabs(along - kPeriod * 0.5f) - kPeriod * 0.25f;
    return {Cover(d * 2.0f), 1.0f};
}

bool MakeFolder(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec) return true;
    std::fprintf(stderr, "spritegen: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The desktop icon, for the install: one picture per size into a freedesktop icon tree.
    if (argc >= 4 && std::string(argv[1]) == "--icons") {
        const std::filesystem::path tree = argv[2];
        bool ok = true;
        for (int i = 3; i < argc; ++i) {
            const int size = std::atoi(argv[i]);
            if (size < 8 || size > 1024) {
                std::fprintf(stderr, "spritegen: icon size %s is not from 8 to 1024\n", argv[i]);
                return 2;
            }
            const std::string edge = std::to_string(size);
            const std::filesystem::path dir = tree / (edge + "x" + edge) / "apps";
            ok = MakeFolder(dir) && WriteIcon(dir / ICON_NAME ".png", size) && ok;
        }
        return ok ? 0 : 1;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: spritegen SPRITE_FOLDER MATERIAL_FOLDER\n"
                             "       spritegen --icons ICON_TREE SIZE...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::filesystem::path materials = argv[2];
    if (!MakeFolder(out) || !MakeFolder(materials)) return 1;
    // Keep in step with spritegen_names in CMakeLists.txt.
    bool ok = Write(out / "stick_ring.png", 256, StickRing);
    ok = Write(out / "crosshair.png", 128, Crosshair) && ok;
    ok = Write(out / "button_fire.png", 256, FireButton) && ok;
    ok = Write(out / "button_use.png", 256, UseButton) && ok;
    ok = Write(out / "button_take.png", 256, TakeButton) && ok;
    ok = Write(out / "button_exit.png", 256, ExitButton) && ok;
    ok = Write(out / "drone_warning.png", 256, DroneIcon) && ok;
    ok = WriteWide(out / "badge_tank.png", TankBadge) && ok;
    ok = WriteWide(out / "badge_carrier.png", CarrierBadge) && ok;
    ok = WriteWide(out / "badge_soldier.png", SoldierBadge) && ok;
    ok = Write(materials / "preview_stripes.png", 64, Stripes) && ok;
    return ok ? 0 : 1;
}
