#pragma once

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/type_info.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

// Something loaded by its content path ("Settings", "Prefabs/Rocket"). Data assets derive from
// it and register their fields like components do.
class Asset {
public:
    Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;
    virtual ~Asset() = default;

    // The logical path it was loaded from; empty for one made in code.
    [[nodiscard]] const std::string& path() const { return _path; }
    // True once destroyed: the cache has let go and the next Load reads the file again.
    [[nodiscard]] bool destroyed() const { return _destroyed; }
    void Destroy();
    // The registered type it was made as (data assets), or TypeOf<TextAsset/Prefab>.
    [[nodiscard]] const TypeInfo* assetType() const { return _type; }

private:
    friend class Assets;
    std::string _path;
    const TypeInfo* _type = nullptr;
    bool _destroyed = false;
};

// A file's text as it is (language documents, notes).
class TextAsset : public Asset {
public:
    std::string text;
};

// A template read from a prefab file. Copies are made from a template tree built once per engine
// and kept inactive under a hidden holder that survives scene switches.
class Prefab : public Asset {
public:
    // The prefab file's root object description (shared, so this header needs no JSON parser).
    std::shared_ptr<const nlohmann::json> data;
    // Where it came from, for error messages.
    std::string file;

    // The inactive template of the current engine, built on first use (and again after the
    // engine or the holder went away). Throws engine::Error when the data is broken.
    GameObject* Template() const;

private:
    mutable Ref<GameObject> _template;
};

// Loads assets by logical path from the content roots, confined to them (a path that could leave
// a root raises engine::Error), and caches them: the same path gives the same asset until it is
// destroyed. A path with no file gives nullptr.
class Assets {
public:
    template <typename T>
    static std::shared_ptr<T> Load(std::string_view path) {
        if constexpr (std::is_base_of_v<Asset, T>) {
            return std::dynamic_pointer_cast<T>(LoadAsset(path, KindOf<T>(), &TypeOf<T>()));
        } else {
            return std::static_pointer_cast<T>(LoadOther(path, typeid(T)));
        }
    }

    // Lets go of the asset: it reads as destroyed and the next Load reads its file again.
    static void Destroy(const std::shared_ptr<Asset>& asset) { Destroy(asset.get()); }
    static void Destroy(Asset* asset);

    // Loaders for asset types that do not derive from Asset (audio clips, meshes): made from the
    // file found with one of the extensions.
    template <typename T>
    static void RegisterLoader(std::vector<std::string_view> extensions,
                               std::function<std::shared_ptr<T>(const std::filesystem::path&)> load) {
        RegisterOther(typeid(T), std::move(extensions),
                      [load = std::move(load)](const std::filesystem::path& file) -> std::shared_ptr<void> {
                          return load(file);
                      });
    }

    // The logical path an asset of any kind was loaded from (empty when it was not loaded here).
    [[nodiscard]] static std::string PathOf(const void* asset);

    // The content roots, ContentPath::DefaultRoots() unless set (tests point them at fixtures).
    [[nodiscard]] static const std::vector<std::filesystem::path>& roots();
    static void SetRoots(std::vector<std::filesystem::path> roots);
    // Forgets every cached asset (they stay valid for whoever holds them).
    static void ClearCache();

    // The file a logical path names, trying the extensions; throws on a refused path.
    [[nodiscard]] static std::optional<std::filesystem::path> FindFile(std::string_view path,
                                                                       std::span<const std::string_view> extensions);

    enum class Kind { Text, Prefab, Data };

private:
    template <typename T>
    static constexpr Kind KindOf() {
        if constexpr (std::is_base_of_v<TextAsset, T>) return Kind::Text;
        else if constexpr (std::is_base_of_v<Prefab, T>) return Kind::Prefab;
        else return Kind::Data;
    }
    static std::shared_ptr<Asset> LoadAsset(std::string_view path, Kind kind, const TypeInfo* want);
    static std::shared_ptr<void> LoadOther(std::string_view path, const std::type_info& type);
    static void RegisterOther(const std::type_info& type, std::vector<std::string_view> extensions,
                              std::function<std::shared_ptr<void>(const std::filesystem::path&)> load);
};

}  // namespace engine
