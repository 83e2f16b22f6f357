/*
 * Turns logical content paths into shared, cached objects. LoadAsset serves the types derived from
 * Asset and LoadOther the rest, through registered loaders; both check the path, look in the one
 * static cache, find the file under the content roots, build the object and record it with its
 * path. LoadDataAsset creates the type a file names and lets its field bindings read the JSON.
 * Reading a field can lead back into LoadAsset, so the keys being loaded are tracked to stop a
 * cycle. A missing file gives nullptr and is not cached, so a later call looks for it again.
 */
#include "engine/data/asset.h"

#include "engine/core/error.h"
#include "engine/data/content_limits.h"
#include "engine/data/json.h"
#include "engine/data/registry.h"
#include "engine/platform/content_path.h"
#include "engine/platform/whole_file.h"

#include <fmt/format.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <typeindex>
#include <unordered_map>

namespace engine {
namespace {

// The extensions are views, so their text has to live as long as the loader stays registered, as
// string literals do.
struct OtherLoader {
    std::vector<std::string_view> extensions;
    std::function<std::shared_ptr<void>(const std::filesystem::path&)> load;
};

// Keys carry the kind or type beside the path, so one path can be held as a text and as a data
// asset at once. Entries in paths go together with the cached objects, since a freed address could
// come back for another object.
struct Cache {
    std::optional<std::vector<std::filesystem::path>> roots;
    std::map<std::pair<int, std::string>, std::shared_ptr<Asset>> assets;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> others;
    std::unordered_map<const void*, std::string> paths;
    std::unordered_map<std::type_index, OtherLoader> loaders;
    std::set<std::pair<int, std::string>> loading;
};

// Made on first use, so a loader registered during static initialization already finds it.
Cache& TheCache() {
    static Cache cache;
    return cache;
}

std::string ReadText(const std::filesystem::path& file, std::uintmax_t maxBytes = content_limits::kAssetBytes,
                     std::string_view kind = "a content file") {
    return ReadFileWhole(file, maxBytes, kind);
}

Json ParseJson(const std::filesystem::path& file, std::uintmax_t maxBytes = content_limits::kAssetBytes,
               std::string_view kind = "a data asset") {
    const std::string text = ReadText(file, maxBytes, kind);
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        // Syntax errors and numbers beyond double range alike.
        throw Error(fmt::format("{}: object '-': field '-': malformed JSON: {}", file.string(), e.what()));
    }
}

// A type counts as derived from itself, and a null type from nothing.
bool Derives(const TypeInfo* type, const TypeInfo* want) {
    for (const TypeInfo* t = type; t; t = t->base)
        if (t == want) return true;
    return false;
}

// made hands back the type actually created, because _type is private and has to be set by Assets,
// its friend.
std::shared_ptr<Asset> LoadDataAsset(const std::filesystem::path& file, const TypeInfo* want, const TypeInfo*& made) {
    const Json j = ParseJson(file);
    DataReader r(file.string());
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        r.Fail("a data asset is {\"type\": \"TypeName\", \"fields\": {...}}");
    // Unknown keys fail, or a misspelt "fields" would quietly load an asset of default values.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "type" && it.key() != "fields") {
            DataReader::Scope s(r, it.key());
            r.Fail("unknown key of a data asset");
        }
    const std::string& name = j["type"].get_ref<const std::string&>();
    const TypeReflection* type = FindType(name);
    if (!type || type->kind != TypeKind::Asset || !type->createAsset) r.Fail("unknown data asset type '" + name + "'");
    // Loading as plain Asset accepts every data asset type, which is how a wired listener loads
    // its target.
    if (want && want != &TypeOf<Asset>() && !Derives(type->info, want))
        r.Fail(fmt::format("the asset is a {}, not a {}", name, want->name));
    std::shared_ptr<Asset> asset = type->createAsset();
    made = type->info;
    if (j.contains("fields")) {
        const Json& fields = j["fields"];
        if (!fields.is_object()) r.Fail("\"fields\" must be an object");
        void* owner = asset.get();
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            DataReader::Scope s(r, it.key());
            const FieldBinding* f = type->FindField(it.key());
            if (!f) r.Fail("unknown field of " + name);
            f->Read(owner, it.value(), r);
        }
    }
    // A data asset has no objects of its own, so any object reference in it dangles.
    r.ResolveAll();
    return asset;
}

}  // namespace

void Asset::Destroy() { Assets::Destroy(this); }

void Assets::Destroy(Asset* asset) {
    if (!asset) return;
    // Marked before the cache lets go, because that can drop the last reference and free the
    // asset.
    asset->_destroyed = true;
    Cache& c = TheCache();
    std::erase_if(c.assets, [asset](const auto& e) { return e.second.get() == asset; });
    c.paths.erase(asset);
}

std::string Assets::PathOf(const void* asset) {
    const Cache& c = TheCache();
    auto it = c.paths.find(asset);
    return it == c.paths.end() ? std::string() : it->second;
}

const std::vector<std::filesystem::path>& Assets::roots() {
    Cache& c = TheCache();
    if (!c.roots) c.roots = ContentPath::DefaultRoots();
    return *c.roots;
}

// The same logical path may name another file under the new roots, so the cached assets are
// dropped.
void Assets::SetRoots(std::vector<std::filesystem::path> roots) {
    TheCache().roots = std::move(roots);
    ClearCache();
}

// Registered loaders and the record of running loads stay. The paths go too, so PathOf answers
// empty for an asset that someone still holds.
void Assets::ClearCache() {
    Cache& c = TheCache();
    c.assets.clear();
    c.others.clear();
    c.paths.clear();
}

std::optional<std::filesystem::path> Assets::FindFile(std::string_view path, std::span<const std::string_view> extensions) {
    return ContentPath::Find(path, roots(), extensions);
}

std::shared_ptr<Asset> Assets::LoadAsset(std::string_view path, Kind kind, const TypeInfo* want) {
    // The generic form uses forward slashes on every platform, so keys do not depend on where the
    // game runs.
    const std::string key = ContentPath::Check(path).generic_string();
    Cache& c = TheCache();
    if (auto it = c.assets.find({static_cast<int>(kind), key}); it != c.assets.end()) return it->second;

    static constexpr std::string_view kText[] = {".txt", ".xml", ".json", ""};
    static constexpr std::string_view kJson[] = {".json"};
    std::optional<std::filesystem::path> file =
        kind == Kind::Text ? FindFile(key, kText) : FindFile(key, kJson);
    if (!file) return nullptr;

    std::shared_ptr<Asset> asset;
    // A data asset whose listeners name it again (directly or through others) would load for ever.
    const std::pair<int, std::string> loading{static_cast<int>(kind), key};
    // Thrown before the insert and outside the try, so the entry of the outer load stays until
    // that load unwinds. If a listener in Settings names Settings, the inner call ends here.
    if (c.loading.count(loading))
        throw Error(fmt::format("{}: object '-': field '-': the asset refers to itself (through its listeners or fields)",
                                file->string()));
    c.loading.insert(loading);
    try {
        switch (kind) {
            case Kind::Text: {
                auto text = std::make_shared<TextAsset>();
                text->text = ReadText(*file);
                text->_type = &TypeOf<TextAsset>();
                asset = text;
                break;
            }
            case Kind::Prefab: {
                auto prefab = std::make_shared<Prefab>();
                Json j = ParseJson(*file, content_limits::kSceneBytes, "a prefab");
                if (!j.is_object() || !j.contains("root") || !j["root"].is_object())
                    throw Error(fmt::format("{}: object '-': field 'root': a prefab is {{\"root\": {{object}}}}", file->string()));
                // Moved out of the parsed document, which is not needed again, to spare a copy of
                // the whole tree.
                prefab->data = std::make_shared<const nlohmann::json>(std::move(j["root"]));
                prefab->file = file->string();
                prefab->_type = &TypeOf<Prefab>();
                asset = prefab;
                break;
            }
            case Kind::Data: {
                const TypeInfo* made = nullptr;
                asset = LoadDataAsset(*file, want, made);
                asset->_type = made;
                break;
            }
        }
    } catch (const Error&) {
        // Erased on failure as well, or the next attempt would be reported as an asset referring
        // to itself.
        c.loading.erase(loading);
        throw;
    } catch (const std::exception& e) {
        c.loading.erase(loading);
        throw Error(fmt::format("{}: {}", file->string(), e.what()));
    }
    c.loading.erase(loading);
    // Reached only by a finished asset, so a failed load leaves nothing in the cache.
    asset->_path = key;
    c.assets[{static_cast<int>(kind), key}] = asset;
    c.paths[asset.get()] = key;
    return asset;
}

std::shared_ptr<void> Assets::LoadOther(std::string_view path, const std::type_info& type) {
    const std::string key = ContentPath::Check(path).generic_string();
    Cache& c = TheCache();
    const std::type_index index(type);
    if (auto it = c.others.find({index, key}); it != c.others.end()) return it->second;
    auto loader = c.loaders.find(index);
    if (loader == c.loaders.end()) throw Error(fmt::format("no loader for assets of type {} (loading '{}')", DemangledName(type), key));
    std::optional<std::filesystem::path> file = FindFile(key, loader->second.extensions);
    if (!file) return nullptr;
    std::shared_ptr<void> asset;
    try {
        asset = loader->second.load(*file);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(fmt::format("{}: {}", file->string(), e.what()));
    }
    // An empty result is not cached, so the next call runs the loader again.
    if (!asset) return nullptr;
    c.others[{index, key}] = asset;
    c.paths[asset.get()] = key;
    return asset;
}

// Registering a type again replaces its loader, while objects the old one made stay cached.
void Assets::RegisterOther(const std::type_info& type, std::vector<std::string_view> extensions,
                           std::function<std::shared_ptr<void>(const std::filesystem::path&)> load) {
    TheCache().loaders[std::type_index(type)] = OtherLoader{std::move(extensions), std::move(load)};
}

}  // namespace engine
