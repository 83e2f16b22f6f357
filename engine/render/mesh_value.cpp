/*
 * Turns JSON descriptions of procedural shapes into meshes and back, so a mesh field can be saved
 * as an asset path or a description. Input runs through two stages: Canonical checks it and fills
 * in defaults, then Build reads that result without checking again. MeshFromDescription adds two
 * static tables, one to find a living mesh for the same canonical text, one to find the
 * description behind a mesh pointer. Mesh files take the same two stages but skip the tables. Read
 * picks path or description by JSON type; Write prefers the path and falls back on the second
 * table.
 */
#include "engine/render/mesh_value.h"

#include "engine/core/checked_number.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/data/content_limits.h"
#include "engine/data/json.h"
#include "engine/platform/whole_file.h"
#include "engine/render/figure_mesh.h"
#include "engine/render/mesh_data.h"
#include "engine/render/vehicle_mesh.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <unordered_map>

namespace engine {
namespace {

struct Known {
    // Weak, so the tables never keep a mesh alive: once the last outside owner lets go, lock()
    // gives null and the entry counts as stale.
    std::weak_ptr<Mesh> mesh;
    // The canonical form with defaults filled in, not the text as the user wrote it.
    Json description;
};

// Meshes made from descriptions, by their canonical text and by address. Entries of meshes
// that are gone stay until the same description comes again; there are only a handful.
std::map<std::string, Known>& ByText() {
    static std::map<std::string, Known> byText;
    return byText;
}
// The key is a bare address, which can be reused after a mesh dies, so an entry means something
// only while its weak pointer still locks to that same address.
std::unordered_map<const Mesh*, Known>& ByAddress() {
    static std::unordered_map<const Mesh*, Known> byAddress;
    return byAddress;
}

// Taken from MeshData rather than written out here, so the range a description is checked against
// moves with the limits of the mesh itself.
constexpr int kMaxSegments = MeshData::kMaxSegments;
constexpr int kMaxRings = MeshData::kMaxRings;
constexpr int kMaxSubdivisions = MeshData::kMaxSubdivisions;
constexpr size_t kMaxFlats = 64;

// A missing key gives the fallback, but a key that is present with the wrong type throws, and that
// includes an explicit null. The value is read as a double first, so one too large for a float is
// reported instead of being narrowed.
float Number(const Json& d, const char* key, float fallback, const std::string& source) {
    auto it = d.find(key);
    if (it == d.end()) return fallback;
    if (!it->is_number()) throw Error(source + ": mesh '" + key + "': expected a number");
    const std::optional<float> v = CheckedFloat(it->get<double>());
    if (!v) throw Error(source + ": mesh '" + key + "': beyond float range");
    return *v;
}

// Counts are bounded so that a description cannot ask for more vertices than a mesh holds.
int Count(const Json& d, const char* key, int fallback, int least, int most, const std::string& source) {
    auto it = d.find(key);
    if (it == d.end()) return fallback;
    // Read wide: a narrowing read of a 64-bit count would wrap into range.
    bool fits = false;
    // The two integer kinds are compared apart: -1 is held as signed and fails against `least` as
    // an int64_t, whereas casting it to unsigned would turn it into a huge number.
    if (it->is_number_unsigned()) fits = it->get<uint64_t>() >= uint64_t(least) && it->get<uint64_t>() <= uint64_t(most);
    else if (it->is_number_integer()) fits = it->get<int64_t>() >= least && it->get<int64_t>() <= most;
    if (!fits)
        throw Error(fmt::format("{}: mesh '{}': expected a whole number from {} to {}", source, key, least, most));
    // `most` is an int, so a value that passed the range check always fits here.
    return it->get<int>();
}

// `fallback.size()` numbers under `key`, or the fallback when the key is absent.
std::vector<float> Numbers(const Json& d, const char* key, std::vector<float> fallback, const std::string& source) {
    auto it = d.find(key);
    if (it == d.end()) return fallback;
    const std::size_t count = fallback.size();
    // All elements are checked before any is read, so the loop below can index up to `count` and
    // convert each one without a type error.
    const bool shaped = it->is_array() && it->size() == count &&
                        std::all_of(it->begin(), it->end(), [](const Json& v) { return v.is_number(); });
    if (!shaped) throw Error(fmt::format("{}: mesh '{}': expected {} numbers", source, key, count == 3 ? "three" : std::to_string(count)));
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<float> v = CheckedFloat((*it)[i].get<double>());
        if (!v) throw Error(source + ": mesh '" + key + "': beyond float range");
        fallback[i] = *v;
    }
    return fallback;
}

// Three numbers under `key`, or the fallback when the key is absent.
Vec3 Triple(const Json& d, const char* key, Vec3 fallback, const std::string& source) {
    const std::vector<float> v = Numbers(d, key, {fallback.x, fallback.y, fallback.z}, source);
    return Vec3(v[0], v[1], v[2]);
}

// Starts from an explicit array so that an empty list would still give [] and not null.
Json FloatRow(const std::vector<float>& values) {
    Json row = Json::array();
    for (const float v : values) row.push_back(DataWriter::Float(v));
    return row;
}

// Hands the value back so that the check can wrap a read in one expression. The test is written as
// !(v > 0) so that NaN, which fails every comparison, is refused too.
float Positive(float v, const char* key, const std::string& source) {
    if (!(v > 0)) throw Error(source + ": mesh '" + key + "': must be more than 0");
    return v;
}

// A box's edge lengths under "size", each more than 0, written into `out` as read.
void BoxSize(const Json& d, Vec3 fallback, const std::string& source, Json& out) {
    const Vec3 size = Triple(d, "size", fallback, source);
    Positive(size.x, "size", source);
    Positive(size.y, "size", source);
    Positive(size.z, "size", source);
    out["size"] = {DataWriter::Float(size.x), DataWriter::Float(size.y), DataWriter::Float(size.z)};
}

// A narrowed, pulled-in face under `key` (width share, front and back insets), into `out`.
void Face(const Json& d, const char* key, const std::string& source, Json& out) {
    const Vec3 f = Triple(d, key, Vec3(1, 0, 0), source);
    if (!(f.x > 0 && f.x <= 1)) throw Error(source + ": mesh '" + key + "': the width is a share from above 0 to 1");
    // Each inset stops at 0.45, so the two together take at most 0.9 of the length and the face
    // never closes up or turns inside out. A top of [0.9, 0.25, 0.05] loses 0.3 and keeps 0.7.
    if (!(f.y >= 0 && f.y <= 0.45f) || !(f.z >= 0 && f.z <= 0.45f))
        throw Error(source + ": mesh '" + key + "': the front and back insets are shares from 0 to 0.45");
    out[key] = {DataWriter::Float(f.x), DataWriter::Float(f.y), DataWriter::Float(f.z)};
}

float NotNegative(float v, const char* key, const std::string& source) {
    if (!(v >= 0)) throw Error(source + ": mesh '" + key + "': must be 0 or more");
    return v;
}

// The description with every key filled in, so equal shapes compare equal as text.
Json Canonical(const Json& d, const std::string& source) {
    if (!d.is_object()) throw Error(source + ": a mesh is an asset path or an object with a \"shape\"");
    auto shapeIt = d.find("shape");
    if (shapeIt == d.end() || !shapeIt->is_string()) throw Error(source + ": mesh: \"shape\" is missing");
    const std::string shape = shapeIt->get<std::string>();
    Json out = {{"shape", shape}};
    // Each branch calls this before reading its keys. Without it a misspelt key would be ignored
    // and its default used in silence.
    auto allow = [&](std::initializer_list<const char*> keys) {
        for (auto it = d.begin(); it != d.end(); ++it) {
            bool known = it.key() == "shape";
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) throw Error(source + ": mesh '" + it.key() + "': not a key of a " + shape);
        }
    };
    if (shape == "box") {
        allow({"size"});
        BoxSize(d, Vec3::one(), source, out);
    } else if (shape == "hull") {
        allow({"size", "top", "bottom"});
        BoxSize(d, Vec3::one(), source, out);
        for (const char* face : {"top", "bottom"}) Face(d, face, source, out);
    } else if (shape == "plane") {
        allow({"size", "subdivisions"});
        out["size"] = DataWriter::Float(Positive(Number(d, "size", 10.0f, source), "size", source));
        out["subdivisions"] = Count(d, "subdivisions", 1, 1, kMaxSubdivisions, source);
    } else if (shape == "cylinder" || shape == "cone") {
        allow({"radius", "height", "segments"});
        out["radius"] = DataWriter::Float(Positive(Number(d, "radius", 0.5f, source), "radius", source));
        // The default height depends on the shape: 1 for a cone, 2 for a cylinder.
        out["height"] = DataWriter::Float(Positive(Number(d, "height", shape == "cone" ? 1.0f : 2.0f, source), "height", source));
        out["segments"] = Count(d, "segments", 24, 3, kMaxSegments, source);
    } else if (shape == "sphere") {
        allow({"radius", "segments", "rings"});
        out["radius"] = DataWriter::Float(Positive(Number(d, "radius", 0.5f, source), "radius", source));
        out["segments"] = Count(d, "segments", 24, 3, kMaxSegments, source);
        out["rings"] = Count(d, "rings", 16, 2, kMaxRings, source);
    } else if (shape == "capsule") {
        allow({"radius", "height", "segments", "rings"});
        const float radius = Positive(Number(d, "radius", 0.5f, source), "radius", source);
        const float height = Number(d, "height", 2.0f, source);
        // Compared after defaults are filled in, so a radius of 1.5 with no height throws, as the
        // default 2 is less than 3. A height of exactly twice the radius passes. The radius is
        // already above 0, so this also refuses a zero or negative height.
        if (height < 2 * radius) throw Error(source + ": mesh 'height': a capsule is at least twice its radius tall");
        out["radius"] = DataWriter::Float(radius);
        out["height"] = DataWriter::Float(height);
        out["segments"] = Count(d, "segments", 24, 3, kMaxSegments, source);
        out["rings"] = Count(d, "rings", 16, 2, kMaxRings, source);
    } else if (shape == "tuft") {
        allow({"blades", "height", "width", "spread"});
        out["blades"] = Count(d, "blades", 7, 1, kMaxSegments, source);
        out["height"] = DataWriter::Float(Positive(Number(d, "height", 0.35f, source), "height", source));
        out["width"] = DataWriter::Float(Positive(Number(d, "width", 0.035f, source), "width", source));
        out["spread"] = DataWriter::Float(Positive(Number(d, "spread", 0.14f, source), "spread", source));
    } else if (shape == "cabin") {
        allow({"size", "sill", "roof", "pillar"});
        BoxSize(d, Vec3::one(), source, out);
        const float sill = Number(d, "sill", 0.3f, source);
        if (!(sill >= 0 && sill <= 0.9f)) throw Error(source + ": mesh 'sill': a share of the height from 0 to 0.9");
        out["sill"] = DataWriter::Float(sill);
        Face(d, "roof", source, out);
        out["pillar"] = DataWriter::Float(Positive(Number(d, "pillar", 0.06f, source), "pillar", source));
    } else if (shape == "ruin") {
        allow({"size", "broken", "seed"});
        BoxSize(d, Vec3(4, 3, 0.4f), source, out);
        const float broken = Number(d, "broken", 0.5f, source);
        if (!(broken >= 0 && broken <= 0.95f)) throw Error(source + ": mesh 'broken': a share of the height from 0 to 0.95");
        out["broken"] = DataWriter::Float(broken);
        // Seeds start at 0 because Build reads them back as unsigned 32-bit numbers; a negative
        // one would wrap.
        out["seed"] = Count(d, "seed", 1, 0, 1 << 30, source);
    } else if (shape == "wheel") {
        allow({"radius", "width", "treads", "segments"});
        out["radius"] = DataWriter::Float(Positive(Number(d, "radius", 0.4f, source), "radius", source));
        out["width"] = DataWriter::Float(Positive(Number(d, "width", 0.25f, source), "width", source));
        out["treads"] = Count(d, "treads", 16, 0, 64, source);
        out["segments"] = Count(d, "segments", 20, 3, 128, source);
    } else if (shape == "figure") {
        allow({"part", "pose", "at", "turn"});
        auto part = d.find("part");
        // Build dereferences the same FigurePartNamed lookup without testing it, so an unknown
        // name has to be stopped here.
        if (part == d.end() || !part->is_string() || !FigurePartNamed(part->get<std::string>()))
            throw Error(source + ": mesh 'part': one of legs, body, head, helmet, rifle");
        out["part"] = *part;
        const std::vector<float> pose = Numbers(d, "pose", std::vector<float>(6, 0.0f), source);
        // Angles outside the range are refused, not wrapped: 190 throws and does not become -170.
        if (!std::all_of(pose.begin(), pose.end(), [](float a) { return a >= -180 && a <= 180; }))
            throw Error(source + ": mesh 'pose': angles from -180 to 180 degrees");
        out["pose"] = FloatRow(pose);
        // The mount becomes part of the canonical text, so the same part and pose at two different
        // places makes two meshes.
        out["at"] = FloatRow(Numbers(d, "at", {0, 0, 0}, source));
        const std::vector<float> turn = Numbers(d, "turn", {0, 0, 0, 1}, source);
        const float length = std::sqrt(turn[0] * turn[0] + turn[1] * turn[1] + turn[2] * turn[2] + turn[3] * turn[3]);
        // The tolerance allows for rounded decimals: (0, 0, 0.7071, 0.7071) has length about
        // 0.99999 and passes, while (0, 0, 0.7, 0.7) has about 0.990 and throws. The quaternion is
        // kept as given, without being normalised.
        if (!(std::abs(length - 1) < 1e-3f)) throw Error(source + ": mesh 'turn': a unit quaternion (x, y, z, w)");
        out["turn"] = FloatRow(turn);
    } else if (shape == "rock") {
        allow({"radius", "segments", "rings", "roughness", "flatten", "seed"});
        out["radius"] = DataWriter::Float(Positive(Number(d, "radius", 0.5f, source), "radius", source));
        out["segments"] = Count(d, "segments", 9, 3, kMaxSegments, source);
        out["rings"] = Count(d, "rings", 6, 2, kMaxRings, source);
        const float roughness = Number(d, "roughness", 0.35f, source), flatten = Number(d, "flatten", 0.45f, source);
        if (!(roughness >= 0 && roughness <= 1)) throw Error(source + ": mesh 'roughness': a share from 0 to 1");
        // Unlike roughness, flatten may not be 0.
        if (!(flatten > 0 && flatten <= 1)) throw Error(source + ": mesh 'flatten': a share from above 0 to 1");
        out["roughness"] = DataWriter::Float(roughness);
        out["flatten"] = DataWriter::Float(flatten);
        out["seed"] = Count(d, "seed", 1, 0, std::numeric_limits<int>::max(), source);
    } else if (shape == "bush") {
        allow({"radius", "lumps", "seed"});
        out["radius"] = DataWriter::Float(Positive(Number(d, "radius", 0.5f, source), "radius", source));
        out["lumps"] = Count(d, "lumps", 5, 1, 32, source);
        out["seed"] = Count(d, "seed", 1, 0, std::numeric_limits<int>::max(), source);
    } else if (shape == "terrain") {
        allow({"size", "cells", "relief", "wavelength", "seed", "rise", "riseDistance", "margin", "flats"});
        out["size"] = DataWriter::Float(Positive(Number(d, "size", 800.0f, source), "size", source));
        out["cells"] = Count(d, "cells", 100, 1, kMaxSubdivisions, source);
        out["relief"] = DataWriter::Float(NotNegative(Number(d, "relief", 0.0f, source), "relief", source));
        out["wavelength"] = DataWriter::Float(Positive(Number(d, "wavelength", 160.0f, source), "wavelength", source));
        out["seed"] = Count(d, "seed", 1, 0, std::numeric_limits<int>::max(), source);
        out["rise"] = DataWriter::Float(NotNegative(Number(d, "rise", 0.0f, source), "rise", source));
        out["riseDistance"] = DataWriter::Float(Positive(Number(d, "riseDistance", 200.0f, source), "riseDistance", source));
        out["margin"] = DataWriter::Float(Positive(Number(d, "margin", 40.0f, source), "margin", source));
        // Written even when the key is absent, so no list and an empty list give the same text.
        // The order of rectangles is kept, so the same ones listed in another order count as a
        // different description.
        Json flats = Json::array();
        if (auto it = d.find("flats"); it != d.end()) {
            // Every vertex measures itself against every flat: a long list would stall the load.
            if (!it->is_array() || it->size() > kMaxFlats)
                throw Error(fmt::format("{}: mesh 'flats': expected a list of at most {} rectangles", source, kMaxFlats));
            for (const Json& f : *it) {
                if (!f.is_object()) throw Error(source + ": mesh 'flats': a rectangle is {\"x\", \"z\", \"halfX\", \"halfZ\"}");
                // The `allow` helper looks only at the keys of the outer object, so the keys of
                // each rectangle are checked here.
                for (auto k = f.begin(); k != f.end(); ++k)
                    if (k.key() != "x" && k.key() != "z" && k.key() != "halfX" && k.key() != "halfZ")
                        throw Error(source + ": mesh 'flats': '" + k.key() + "' is not a key of a rectangle");
                // The centre defaults to 0, but the fallback of 0 for halfX and halfZ fails
                // Positive, which makes those two keys required in every rectangle.
                flats.push_back({{"x", DataWriter::Float(Number(f, "x", 0.0f, source))},
                                 {"z", DataWriter::Float(Number(f, "z", 0.0f, source))},
                                 {"halfX", DataWriter::Float(Positive(Number(f, "halfX", 0.0f, source), "halfX", source))},
                                 {"halfZ", DataWriter::Float(Positive(Number(f, "halfZ", 0.0f, source), "halfZ", source))}});
            }
        }
        out["flats"] = std::move(flats);
    } else {
        throw Error(source + ": mesh: unknown shape '" + shape +
                    "' (box, hull, plane, cylinder, cone, sphere, capsule, tuft, figure, cabin, wheel, ruin, rock, bush, terrain)");
    }
    return out;
}

// Expects the output of Canonical and nothing else: it looks keys up through a const Json, where a
// missing key is not an error that gets reported but undefined behaviour.
std::shared_ptr<Mesh> Build(const Json& c) {
    const std::string shape = c["shape"].get<std::string>();
    if (shape == "box")
        return Mesh::Box(Vec3(c["size"][0].get<float>(), c["size"][1].get<float>(), c["size"][2].get<float>()));
    if (shape == "hull") {
        const auto face = [&c](const char* key) {
            return HullFace{c[key][0].get<float>(), c[key][1].get<float>(), c[key][2].get<float>()};
        };
        return Mesh::Hull(Vec3(c["size"][0].get<float>(), c["size"][1].get<float>(), c["size"][2].get<float>()),
                          face("top"), face("bottom"));
    }
    if (shape == "plane") return Mesh::Plane(c["size"].get<float>(), c["subdivisions"].get<int>());
    if (shape == "cylinder") return Mesh::Cylinder(c["radius"].get<float>(), c["height"].get<float>(), c["segments"].get<int>());
    if (shape == "cone") return Mesh::Cone(c["radius"].get<float>(), c["height"].get<float>(), c["segments"].get<int>());
    if (shape == "sphere") return Mesh::Sphere(c["radius"].get<float>(), c["segments"].get<int>(), c["rings"].get<int>());
    if (shape == "figure") {
        const auto row = [&c](const char* key) {
            std::vector<float> v;
            for (const Json& n : c[key]) v.push_back(n.get<float>());
            return v;
        };
        // The rows are read by position, so their order is part of the format. Canonical has fixed
        // their lengths at six, three and four, which is what makes the indexing below valid.
        const std::vector<float> p = row("pose"), at = row("at"), turn = row("turn");
        const FigurePose pose{p[0], p[1], p[2], p[3], p[4], p[5]};
        const FigureMount mount{{at[0], at[1], at[2]}, {turn[0], turn[1], turn[2], turn[3]}};
        return std::make_shared<Mesh>(FigureMesh(*FigurePartNamed(c["part"].get<std::string>()), pose, mount));
    }
    if (shape == "cabin") {
        const Json& r = c["roof"];
        return std::make_shared<Mesh>(CabinMesh({c["size"][0].get<float>(), c["size"][1].get<float>(), c["size"][2].get<float>()},
                                                c["sill"].get<float>(), {r[0].get<float>(), r[1].get<float>(), r[2].get<float>()},
                                                c["pillar"].get<float>()));
    }
    if (shape == "ruin")
        return std::make_shared<Mesh>(RuinMesh({c["size"][0].get<float>(), c["size"][1].get<float>(), c["size"][2].get<float>()},
                                               c["broken"].get<float>(), c["seed"].get<std::uint32_t>()));
    if (shape == "wheel")
        return std::make_shared<Mesh>(WheelMesh(c["radius"].get<float>(), c["width"].get<float>(), c["treads"].get<int>(), c["segments"].get<int>()));
    if (shape == "tuft")
        return Mesh::Tuft(c["blades"].get<int>(), c["height"].get<float>(), c["width"].get<float>(), c["spread"].get<float>());
    if (shape == "rock")
        return Mesh::Rock(c["radius"].get<float>(), c["segments"].get<int>(), c["rings"].get<int>(), c["roughness"].get<float>(),
                          c["flatten"].get<float>(), c["seed"].get<std::uint32_t>());
    if (shape == "bush") return Mesh::Bush(c["radius"].get<float>(), c["lumps"].get<int>(), c["seed"].get<std::uint32_t>());
    if (shape == "terrain") {
        TerrainRelief relief;
        relief.size = c["size"].get<float>();
        relief.cells = c["cells"].get<int>();
        relief.relief = c["relief"].get<float>();
        relief.wavelength = c["wavelength"].get<float>();
        relief.seed = c["seed"].get<std::uint32_t>();
        relief.rise = c["rise"].get<float>();
        relief.riseDistance = c["riseDistance"].get<float>();
        relief.margin = c["margin"].get<float>();
        for (const Json& f : c["flats"])
            relief.flats.push_back({f["x"].get<float>(), f["z"].get<float>(), f["halfX"].get<float>(), f["halfZ"].get<float>()});
        return Mesh::Terrain(relief);
    }
    // Capsule is the one shape Canonical accepts that has no test of its own above. A shape added
    // there and forgotten here would end up on this line.
    return Mesh::Capsule(c["radius"].get<float>(), c["height"].get<float>(), c["segments"].get<int>(), c["rings"].get<int>());
}

}  // namespace

// The caller owns the result; the tables only watch it. While some owner holds the mesh, an equal
// description returns that same object, and after the last one lets go it is built afresh.
std::shared_ptr<Mesh> MeshFromDescription(const Json& description, const std::string& source) {
    Json c = Canonical(description, source);
    const std::string key = c.dump();
    // Creates an empty entry when the text is new. If Build then throws, the entry stays with a
    // weak pointer that locks to null, so the next call with this text simply tries again.
    Known& known = ByText()[key];
    if (std::shared_ptr<Mesh> mesh = known.mesh.lock()) return mesh;
    std::shared_ptr<Mesh> mesh = Build(c);
    mesh->name = c["shape"].get<std::string>();
    known.mesh = mesh;
    known.description = c;
    // Assigns over whatever is stored at this address, which replaces the record of an earlier
    // mesh that lived there. It comes last because it moves `c` away, after the name and the first
    // table have used it.
    ByAddress()[mesh.get()] = Known{mesh, std::move(c)};
    return mesh;
}

// Returns a JSON null both for a pointer it has no record of and for one whose record is stale.
// The pointer is only compared, never dereferenced.
Json DescriptionOf(const Mesh* mesh) {
    auto it = ByAddress().find(mesh);
    if (it == ByAddress().end()) return nullptr;
    // Another mesh may have been made at the address of one that is gone.
    if (it->second.mesh.lock().get() != mesh) return nullptr;
    return it->second.description;
}

// A mesh loaded this way is not entered in either table, so DescriptionOf gives null for it, and
// it is not shared with an equal description written in place.
void RegisterMeshAsset() {
    Assets::RegisterLoader<Mesh>({".json"}, [](const std::filesystem::path& file) {
        const std::string text = ReadFileWhole(file, content_limits::kAssetBytes, "a mesh file");
        Json description;
        try {
            // Parse errors are rethrown as Error, with the file's name added, because that is the
            // type Read catches.
            description = Json::parse(text);
        } catch (const Json::exception& e) {
            throw Error(file.string() + ": the mesh file is not valid JSON: " + e.what());
        }
        // A file is its own mesh: renderers share it through the asset cache.
        Json c = Canonical(description, file.string());
        std::shared_ptr<Mesh> mesh = Build(c);
        mesh->name = file.stem().string();
        return mesh;
    });
}

// The field is cleared first, so any failure leaves it null and never holding its previous mesh. A
// JSON null means no mesh and is not a failure.
void ValueTraits<std::shared_ptr<Mesh>>::Read(std::shared_ptr<Mesh>& v, const Json& j, DataReader& r) {
    v.reset();
    if (j.is_null()) return;
    std::string failure;
    try {
        if (j.is_string()) {
            const std::string& path = j.get_ref<const std::string&>();
            v = Assets::Load<Mesh>(path);
            if (!v) failure = "no asset '" + path + "'";
        } else {
            // Takes every other JSON type, not just objects: a number such as 5 reaches Canonical,
            // which throws, and the message ends up in `failure`.
            v = MeshFromDescription(j, "mesh");
        }
    } catch (const Error& e) {
        failure = e.what();
    }
    // Reported after the try block, so a missing asset and a thrown Error take the same way out
    // and the handler above cannot catch anything raised by the report itself.
    if (!failure.empty()) r.Fail(failure);
}

void ValueTraits<std::shared_ptr<Mesh>>::Write(const std::shared_ptr<Mesh>& v, DataWriter& w, Json& out) {
    out = Write(v, w);
}

// The path is asked for first, so a mesh from a file is saved as a reference to it. A mesh with
// neither path nor description is written as null with a warning, and reading that back gives an
// empty field.
Json ValueTraits<std::shared_ptr<Mesh>>::Write(const std::shared_ptr<Mesh>& v, DataWriter&) {
    if (!v) return nullptr;
    const std::string path = Assets::PathOf(v.get());
    if (!path.empty()) return path;
    Json d = DescriptionOf(v.get());
    if (d.is_null()) Log::Warning("mesh '{}' was made in code; it is saved as none", v->name);
    return d;
}

}  // namespace engine
