/*
 * Turns material JSON into Material objects, and those into what a renderer draws with. FromFile
 * reads the text and gathers the folders to search; FromJson checks each key and loads the
 * pictures through one helper, which keeps them inside those folders. A bad key throws with the
 * material's name in the message, so a half-read material is not returned. Nothing touches the GPU
 * until Resolve, which uploads the textures to the renderer it is given.
 */
#include "engine/render/material.h"

#include "engine/core/checked_number.h"
#include "engine/core/error.h"
#include "engine/data/asset.h"
#include "engine/data/content_limits.h"
#include "engine/platform/content_path.h"
#include "engine/platform/whole_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace engine {

namespace {

// Gives 0 to 15, or -1 for any other character. The cast matters because tolower is undefined for
// negative char values.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// Writes `out` only once the whole value has passed, so a refused colour leaves the caller's as it
// was. Three channels leave alpha at 1.
bool ParseColor(const nlohmann::json& value, Color& out) {
    if (value.is_array()) {
        if (value.size() < 3 || value.size() > 4) return false;
        float c[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_number()) return false;
            const std::optional<float> f = CheckedFloat(value[i].get<double>());
            if (!f) return false;
            c[i] = *f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
        float c[4] = {1, 1, 1, 1};
        // `i` steps over digit pairs after the '#' and `k` over channels: "#ff8000" gives 1, 0.502
        // and 0. The length check above makes the pairs come out even, so i + 1 stays inside the
        // text.
        for (std::size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
            const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
            if (hi < 0 || lo < 0) return false;
            c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    return false;
}

// The picture a material names under `key`, looked for in each folder in turn; none when the
// key is absent.
std::shared_ptr<Texture> Picture(const nlohmann::json& json, const char* key, const std::string& source,
                                 std::span<const std::filesystem::path> textureDirs) {
    const auto it = json.find(key);
    if (it == json.end()) return nullptr;
    const std::string quoted = std::string("\"") + key + "\"";
    // An empty name is refused as well, since joined to a folder it would mean the folder itself.
    if (!it->is_string() || it->get<std::string>().empty()) throw Error("material '" + source + "': " + quoted + " must be a file name");
    const std::filesystem::path relative(it->get<std::string>());
    // A material names a picture beside it, never one elsewhere on the machine.
    // ("a..b.png" is a plain name; only a ".." of its own leaves the folder.)
    if (relative.is_absolute() || std::find(relative.begin(), relative.end(), "..") != relative.end())
        throw Error("material '" + source + "': " + quoted + " must stay inside the material's folder");
    // Nor one that a link beside it leads to.
    const std::filesystem::path none;
    // Bound by reference, which is why `none` is a named object that outlives it.
    const std::filesystem::path& first = textureDirs.empty() ? none : textureDirs.front();
    // Kept when no folder holds the picture, so the load below fails on the first folder's path.
    std::filesystem::path picture = first / relative;
    for (const std::filesystem::path& dir : textureDirs) {
        // With an error code, a folder that cannot be examined counts as not holding the picture
        // instead of raising a filesystem exception.
        std::error_code ec;
        if (!std::filesystem::exists(dir / relative, ec)) continue;
        // Tested on the first folder that has the file; a link leading out is an error there, and
        // later folders are not tried.
        if (!ContentPath::Inside(dir / relative, dir))
            throw Error("material '" + source + "': " + quoted + " leads outside the material's folder through a link");
        picture = dir / relative;
        break;
    }
    try {
        return Texture::FromFile(picture);
    } catch (const Error& e) {
        // Adds the material's name, as the texture's error does not know who asked for it.
        throw Error("material '" + source + "': " + e.what());
    }
}

}  // namespace

// The match is exact, case included, and `out` is untouched when it fails.
bool ParseMaterialMode(std::string_view text, MaterialMode& out) {
    if (text == "lit") out = MaterialMode::Lit;
    else if (text == "unlit") out = MaterialMode::Unlit;
    else if (text == "transparent") out = MaterialMode::Transparent;
    else if (text == "additive") out = MaterialMode::Additive;
    else return false;
    return true;
}

std::shared_ptr<Material> Material::FromJson(std::string_view text, const std::string& source,
                                             const std::filesystem::path& textureDir) {
    // The span views the caller's path in place, which is enough because it is used only during
    // this call.
    return FromJson(text, source, std::span<const std::filesystem::path>(&textureDir, 1));
}

std::shared_ptr<Material> Material::FromJson(std::string_view text, const std::string& source,
                                             std::span<const std::filesystem::path> textureDirs) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // The parser's message says where: "parse error at line 3, column 14: ...", numbers
        // beyond double range (1e999) included.
        throw Error("material '" + source + "': malformed JSON: " + e.what());
    }
    if (!json.is_object()) throw Error("material '" + source + "': not a JSON object");
    auto material = std::make_shared<Material>();
    material->name = source;
    if (const auto it = json.find("color"); it != json.end() && !ParseColor(*it, material->color)) {
        throw Error("material '" + source + "': \"color\" must be [r, g, b(, a)] or \"#rrggbb(aa)\"");
    }
    if (const auto it = json.find("mode"); it != json.end()) {
        if (!it->is_string() || !ParseMaterialMode(it->get<std::string>(), material->mode)) {
            throw Error("material '" + source +
                        "': \"mode\" must be \"lit\", \"unlit\", \"transparent\" or \"additive\"");
        }
    }
    if (const auto it = json.find("tile"); it != json.end()) {
        // A value that is not a number becomes an empty optional, so one test reports wrong type
        // and wrong range alike. An explicit 0 is refused although it is the field's default:
        // leaving the key out is how a file asks for the mesh's own coordinates.
        const std::optional<float> tile = it->is_number() ? CheckedFloat(it->get<double>()) : std::nullopt;
        if (!tile || !(*tile > 0.0f) || *tile > 1e6f) throw Error("material '" + source + "': \"tile\" must be a number of metres above 0");
        material->tile = *tile;
    }
    material->texture = Picture(json, "texture", source, textureDirs);
    material->cover = Picture(json, "cover", source, textureDirs);
    material->mask = Picture(json, "mask", source, textureDirs);
    if (const auto it = json.find("coverTile"); it != json.end()) {
        const std::optional<float> tile = it->is_number() ? CheckedFloat(it->get<double>()) : std::nullopt;
        if (!tile || !(*tile > 0.0f) || *tile > 1e6f)
            throw Error("material '" + source + "': \"coverTile\" must be a number of metres above 0");
        material->coverTile = *tile;
    }
    if (const auto it = json.find("maskArea"); it != json.end()) {
        // A wrong shape leaves all three empty, so the single test below covers shape, type and
        // range. The corner may be negative, but [0, 0, 0] fails on its size.
        std::optional<float> v[3];
        if (it->is_array() && it->size() == 3)
            for (std::size_t i = 0; i < 3; ++i) v[i] = (*it)[i].is_number() ? CheckedFloat((*it)[i].get<double>()) : std::nullopt;
        if (!v[0] || !v[1] || !v[2] || !(*v[2] > 0.0f))
            throw Error("material '" + source + "': \"maskArea\" must be [x, z, size]: the corner and the side in metres");
        material->maskArea = {*v[0], *v[1], *v[2]};
    }
    // Checked last because the rule spans four keys: a cover without a mask fails, and so does a
    // full pair with `tile` left at 0. A lone "coverTile" or "maskArea" passes and has no effect
    // on drawing.
    if ((material->cover || material->mask) && !(material->tile > 0 && material->texture && material->cover && material->mask))
        throw Error("material '" + source + "': a \"cover\" and a \"mask\" go together, on a tiled \"texture\"");
    return material;
}

std::shared_ptr<Material> Material::FromFile(const std::filesystem::path& file) {
    const std::string text = ReadFileWhole(file, content_limits::kAssetBytes, "a material");
    // The folder beside the file, then the same folder under every other content root.
    std::vector<std::filesystem::path> dirs{file.parent_path()};
    std::error_code ec;
    // Both sides are made canonical before they are compared, so links or ".." in either path do
    // not hide that the file lies under a root.
    const std::filesystem::path folder = std::filesystem::weakly_canonical(file.parent_path(), ec);
    for (const std::filesystem::path& root : Assets::roots()) {
        // For a file in /game/content/rocks, the root /game/content gives "rocks", while
        // /game/build gives "../content/rocks" and is skipped. An empty result means the paths
        // cannot be related at all.
        const std::filesystem::path within = folder.lexically_relative(std::filesystem::weakly_canonical(root, ec));
        if (ec || within.empty() || within.native().starts_with("..")) continue;
        // Added after the material's own folder, in root order, which is the order the pictures
        // are searched in. The first root that contains the file settles `within`.
        for (const std::filesystem::path& other : Assets::roots())
            if (other != root) dirs.push_back(other / within);
        break;
    }
    auto material = FromJson(text, file.string(), dirs);
    // FromJson was given the full path so that its errors show it; the finished material goes by
    // the bare name, "moss" for rocks/moss.json.
    material->name = file.stem().string();
    return material;
}

DrawMaterial Material::Resolve(Renderer& renderer) const {
    DrawMaterial out;
    out.color = color;
    out.texture = texture ? texture->Upload(renderer) : TextureHandle{};
    out.mode = mode;
    out.tile = tile;
    // A material built in code has not been through FromJson's pairing check, so a cover or mask
    // on its own is left out here and the layer fields keep their defaults.
    if (cover && mask) {
        out.cover = cover->Upload(renderer);
        out.mask = mask->Upload(renderer);
        out.coverTile = coverTile;
        out.maskArea = maskArea;
    }
    return out;
}

}  // namespace engine
