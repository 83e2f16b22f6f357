/*
 * Keeps the screen's size, its density and the layout version in file-level variables shared by
 * the whole process. A size change bumps the version, while a density change does not.
 */
#include "engine/ui/screen.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

int g_width = 1920;
int g_height = 1080;
float g_density = 1;
uint64_t g_layoutVersion = 1;

}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }

void Screen::SetSize(int w, int h) {
    // Raised before the comparison, so asking for 0 x 0 on a 1 x 1 screen counts as no change.
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w == g_width && h == g_height) return;
    g_width = w;
    g_height = h;
    LayoutVersion::MarkDirty();
}

float Screen::density() { return g_density; }

void Screen::SetDensity(float density) { g_density = std::isfinite(density) && density >= 1 ? density : 1; }

uint64_t LayoutVersion::current() { return g_layoutVersion; }
void LayoutVersion::MarkDirty() { ++g_layoutVersion; }

}  // namespace engine
