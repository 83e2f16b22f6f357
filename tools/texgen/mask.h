#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace texgen {

// A worn way across the map: two ruts `gauge` metres apart, each `rut` metres wide, along the
// points (x, z in metres), back to the first when `closed`.
struct Track {
    std::vector<std::pair<float, float>> points;
    bool closed = false;
    float gauge = 2.0f;
    float rut = 0.5f;
    // The points' bounds, so the pixels far from the track skip it.
    float lowX = 1e30f, highX = -1e30f, lowZ = 1e30f, highZ = -1e30f;
};

// A patch of bare dirt, `radius` metres round (x, z), its edge frayed by noise.
struct DirtPatch {
    float x = 0, z = 0, radius = 5;
};

// The ground's painted mask over one square of the map (`area`: the corner's x, z and the side,
// metres): red bare dirt, green wheel tracks, blue the dry grass cover, which grows in noise
// patches (`grassCells` across the square, `grassCover` of it) but never on dirt or tracks, and
// fades out towards the square's border so the edge of the mask never shows. Besides the
// patches given, `scatter` more from the seed, `scatterRadius` [least, most] metres.
struct MaskDesign {
    std::string name;
    int size = 1024;  // pixels a side, a power of two
    float areaX = 0, areaZ = 0, areaSide = 512;
    std::uint32_t seed = 1;
    int grassCells = 8;
    float grassCover = 0.3f;
    std::vector<Track> tracks;
    std::vector<DirtPatch> dirt;
    int scatter = 0;
    float scatterLeast = 2, scatterMost = 6;
};

// Every mask design in a JSON text (an object of name -> design); throws std::runtime_error
// naming the design and key of a mistake.
[[nodiscard]] std::vector<MaskDesign> ReadMasks(const std::string& text);

// RGB bytes, row by row, the first row at the square's least z. Same design, same bytes.
[[nodiscard]] std::vector<std::uint8_t> DrawMask(const MaskDesign& design);

}  // namespace texgen
