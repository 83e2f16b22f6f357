/*
 * Reads mask designs from JSON and paints each as an RGB picture of a square area of the map: dirt
 * in red, track wear in green and grass in blue. ReadMasks checks the values and works out a
 * bounding box for each track, which DrawMask uses to skip distant tracks. DrawMask first adds
 * randomly scattered patches to the listed dirt, then turns each pixel centre into a map position
 * in metres. Dirt and wear are worked out before grass, since both push grass away, and all three
 * fade out near the border.
 */
#include "mask.h"
#include "noise.h"
#include "read.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace texgen {

namespace {

// Limit on map coordinates, in metres either way from the origin. Up to here a float still
// resolves steps of less than a centimetre.
constexpr float kMapReach = 1.0e5f;

std::pair<float, float> Point(const nlohmann::json& p, const std::string& name) {
    // The tests run in order: the elements are read only once p is known to be an array of two.
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number() || !(std::fabs(p[0].get<double>()) < kMapReach) ||
        !(std::fabs(p[1].get<double>()) < kMapReach))
        throw std::runtime_error(name + ": a track's point is [x, z] in metres");
    return {p[0].get<float>(), p[1].get<float>()};
}

// The wear at distance `d` metres from a track's middle line: both ruts, and the lighter wear
// of the ground between them.
float Wear(const Track& t, float d) {
    const float half = t.rut * 0.5f;
    // Distance has no sign, so this one rut stands for both sides of the track. With gauge 2 and
    // rut 0.4, wear is full within 0.1 of d = 1 and gone 0.45 away from it.
    const float rut = 1.0f - Smooth(half * 0.5f, half + 0.25f, std::fabs(d - t.gauge * 0.5f));
    // Never above 0.3; with the same numbers it holds up to d = 0.8 and is gone at 1.2, under the
    // rut.
    const float between = 0.3f * (1.0f - Smooth(t.gauge * 0.5f - half, t.gauge * 0.5f + half, d));
    // The stronger of the two counts, so wear does not add up where they overlap.
    return std::max(rut, between);
}

}  // namespace

std::vector<MaskDesign> ReadMasks(const std::string& text) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("not JSON: ") + e.what());
    }
    if (!root.is_object() || root.empty()) throw std::runtime_error("an object of named masks is expected");
    std::vector<MaskDesign> masks;
    for (const auto& [name, d] : root.items()) {
        if (!d.is_object()) throw std::runtime_error(name + ": a mask is an object");
        MaskDesign m;
        m.name = name;
        m.size = static_cast<int>(Number(d, name, "size", 16, 2048));
        if ((m.size & (m.size - 1)) != 0) throw std::runtime_error(name + ": \"size\" must be a power of two");
        const auto area = d.find("area");
        // Indexes into area, so it may be called only after the checks for presence, type and
        // length, which stand before it in the condition below. Both limits are exclusive, so a
        // side of 0 is refused.
        const auto fits = [&](std::size_t i, float low) {
            return (*area)[i].is_number() && (*area)[i].get<double>() > low && (*area)[i].get<double>() < kMapReach;
        };
        if (area == d.end() || !area->is_array() || area->size() != 3 || !fits(0, -kMapReach) || !fits(1, -kMapReach) || !fits(2, 0))
            throw std::runtime_error(name + ": \"area\" must be [x, z, side] in metres, the side above 0");
        m.areaX = (*area)[0].get<float>();
        m.areaZ = (*area)[1].get<float>();
        m.areaSide = (*area)[2].get<float>();
        m.seed = static_cast<std::uint32_t>(Number(d, name, "seed", 0, 1000000));
        m.grassCells = static_cast<int>(Number(d, name, "grassCells", 1, 256));
        m.grassCover = Number(d, name, "grassCover", 0, 1);
        m.scatter = static_cast<int>(Number(d, name, "scatter", 0, 10000));
        m.scatterLeast = Number(d, name, "scatterLeast", 0.5f, 100);
        // The least radius is the lower limit here and so has to be read first; the span between
        // them is then never negative.
        m.scatterMost = Number(d, name, "scatterMost", m.scatterLeast, 100);
        // Both "tracks" and "dirt" may be left out, which leaves their lists empty.
        if (const auto tracks = d.find("tracks"); tracks != d.end()) {
            if (!tracks->is_array() || tracks->size() > 256) throw std::runtime_error(name + ": \"tracks\" must be a list of at most 256");
            for (const auto& t : *tracks) {
                Track track;
                // On a value that is not an object, find gives end(), so the type can be checked
                // afterwards.
                const auto points = t.find("points");
                if (!t.is_object() || points == t.end() || !points->is_array() || points->size() < 2 || points->size() > 256)
                    throw std::runtime_error(name + ": a track has \"points\": 2 to 256 of [x, z]");
                for (const auto& p : *points) track.points.push_back(Point(p, name));
                // Grows the box around all the points, including both ends of a closing segment,
                // so the box holds the whole line.
                for (const auto& [px, pz] : track.points) {
                    track.lowX = std::min(track.lowX, px);
                    track.highX = std::max(track.highX, px);
                    track.lowZ = std::min(track.lowZ, pz);
                    track.highZ = std::max(track.highZ, pz);
                }
                track.closed = t.value("closed", false);
                track.gauge = Number(t, name + " track", "gauge", 0.5f, 10);
                track.rut = Number(t, name + " track", "rut", 0.1f, 3);
                m.tracks.push_back(std::move(track));
            }
        }
        if (const auto dirt = d.find("dirt"); dirt != d.end()) {
            if (!dirt->is_array() || dirt->size() > 1024) throw std::runtime_error(name + ": \"dirt\" must be a list of at most 1024");
            for (const auto& p : *dirt) {
                if (!p.is_object()) throw std::runtime_error(name + ": a dirt patch is {\"x\", \"z\", \"radius\"}");
                // The least radius of 0.5 matters to DrawMask, which divides by it.
                m.dirt.push_back({Number(p, name + " dirt", "x", -kMapReach, kMapReach), Number(p, name + " dirt", "z", -kMapReach, kMapReach),
                                  Number(p, name + " dirt", "radius", 0.5f, 500)});
            }
        }
        masks.push_back(std::move(m));
    }
    return masks;
}

std::vector<std::uint8_t> DrawMask(const MaskDesign& m) {
    const int n = m.size;
    // Side of one pixel in metres: an area of 512 m drawn at 256 pixels gives 2.
    const float metre = m.areaSide / static_cast<float>(n);
    std::vector<DirtPatch> dirt = m.dirt;
    Stream rand(m.seed * 2246822519u + 5u);
    // Goes into a local copy, so the design stays as read. Each patch takes three draws in the
    // order x, z, radius; with radii from 2 to 10, a draw of 0.25 gives 4.
    for (int i = 0; i < m.scatter; ++i) {
        const float x = m.areaX + rand.Next() * m.areaSide, z = m.areaZ + rand.Next() * m.areaSide;
        dirt.push_back({x, z, m.scatterLeast + rand.Next() * (m.scatterMost - m.scatterLeast)});
    }
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(n) * n * 3);
    // Width of the fade in pixels: 15.36 for a size of 256, but 8 for a size of 64, where 6% would
    // be only 3.84.
    const float border = std::max(8.0f, n * 0.06f);
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            const float u = (col + 0.5f) / n, v = (row + 0.5f) / n;
            const float x = m.areaX + u * m.areaSide, z = m.areaZ + v * m.areaSide;
            // Dirt: inside the frayed edge of any patch.
            float bare = 0;
            // Noise 16 times finer than the grass patches; it frays the dirt's edges here and
            // varies the track wear further down.
            const float fray = Fractal(m.seed + 13u, m.grassCells * 16, 3, u, v);
            for (const DirtPatch& p : dirt) {
                // A cheap box test before the square root. With fray from 0 to 1 the edge ends at
                // 1.15 radii at most, well inside 1.6.
                if (std::fabs(x - p.x) > 1.6f * p.radius || std::fabs(z - p.z) > 1.6f * p.radius) continue;
                const float d = std::hypot(x - p.x, z - p.z) / p.radius;
                // With fray 0.5, ground is fully bare up to 0.6 of the radius and untouched from
                // 0.85. Overlapping patches keep the larger value, so their order does not matter.
                bare = std::max(bare, 1.0f - Smooth(0.3f + 0.6f * fray, 0.55f + 0.6f * fray, d));
            }
            // Tracks: the nearest middle line of each, worn unevenly along the way.
            float worn = 0;
            for (const Track& t : m.tracks) {
                // Wear ends at half the gauge plus half the rut plus 0.25 m. The smallest gauge
                // and rut allowed already make this reach longer, so skipping by it cuts nothing
                // off.
                const float reach = t.gauge + t.rut + metre;
                if (x < t.lowX - reach || x > t.highX + reach || z < t.lowZ - reach || z > t.highZ + reach) continue;
                // A closed track has one more segment, from the last point back to the first
                // through the remainder below: four points make four segments closed and three
                // open.
                const std::size_t segments = t.points.size() - (t.closed ? 0 : 1);
                float nearest = 1e9f;
                for (std::size_t s = 0; s < segments; ++s) {
                    const auto& a = t.points[s];
                    const auto& b = t.points[(s + 1) % t.points.size()];
                    nearest = std::min(nearest, DistanceToSegment(x, z, a.first, a.second, b.first, b.second));
                }
                // Wear is taken once, from the nearest segment, so ruts follow the bends instead
                // of crossing at each joint.
                if (nearest < t.gauge + t.rut + metre) worn = std::max(worn, Wear(t, nearest));
            }
            worn *= 0.75f + 0.25f * fray;
            const float patches = Fractal(m.seed + 29u, m.grassCells, 4, u, v);
            const float threshold = 1.0f - m.grassCover;
            // A cover of 0.4 gives a soft edge from 0.53 to 0.67 in the noise. Zero is handled
            // apart, as the highest noise could otherwise still pass.
            float grass = m.grassCover > 0 ? Smooth(threshold - 0.07f, threshold + 0.07f, patches) : 0.0f;
            // Has to follow the final bare and worn values: bare 0.5 and worn 0.4 leave 30% of the
            // grass.
            grass *= (1 - bare) * (1 - worn);
            // Everything fades out towards the border, so sampling past it reads bare ground.
            const float edge = std::min({static_cast<float>(col), static_cast<float>(row), static_cast<float>(n - 1 - col),
                                         static_cast<float>(n - 1 - row)});
            // Edge counts pixels to the nearest side, so the two outermost rings (0 and 1) come
            // out black and full strength starts at border.
            const float keep = Smooth(1.0f, border, edge);
            const std::size_t i = (static_cast<std::size_t>(row) * n + col) * 3;
            // Clamped before the cast so that rounding stays between 0 and 255.
            rgb[i + 0] = static_cast<std::uint8_t>(std::lround(std::clamp(bare * keep, 0.0f, 1.0f) * 255));
            rgb[i + 1] = static_cast<std::uint8_t>(std::lround(std::clamp(worn * keep, 0.0f, 1.0f) * 255));
            rgb[i + 2] = static_cast<std::uint8_t>(std::lround(std::clamp(grass * keep, 0.0f, 1.0f) * 255));
        }
    }
    return rgb;
}

}  // namespace texgen
