#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace texgen {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

// One ground picture that repeats seamlessly: a base of grainy soil in two tones, patches of a
// second ground cover, blades of dry grass and scattered stones, each from its own seed.
struct GroundDesign {
    std::string name;
    int size = 256;              // pixels a side, a power of two
    std::uint32_t seed = 1;
    Rgb base, dark, light;       // the soil's middle tone and the ends its grain spreads to
    float grain = 0.5f;          // 0..1, how far the fine grain spreads the tone
    int patchCells = 4;          // the patches' noise cells across one repeat
    Rgb patch;                   // the second cover's colour (dry grass, dirt)
    float patchCover = 0.3f;     // 0..1, the share of the picture it covers
    Rgb blade;                   // the dry grass blades' colour
    int blades = 0;              // blades in one repeat
    float bladeLength = 6.0f;    // pixels
    Rgb stone;
    int stones = 0;              // stones in one repeat
    float stoneRadius = 1.5f;    // pixels
};

// Reads every design from a JSON text (an object of name -> design); throws std::runtime_error
// naming the design and key of a mistake.
[[nodiscard]] std::vector<GroundDesign> ReadDesigns(const std::string& text);

// The picture as RGB bytes, row by row. The same design always gives the same bytes.
[[nodiscard]] std::vector<std::uint8_t> Draw(const GroundDesign& design);

}  // namespace texgen
