#pragma once

#include "engine/core/game_object.h"
#include "engine/data/asset.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Scenes and prefabs as JSON (docs/content-format.md). Loading builds every object under
// construction, fills in the references, then creates and activates the roots in file order
// (depth-first, each object's components in order). A broken file raises engine::Error naming
// the file, the object path and the field, and leaves no object behind.
class SceneFile {
public:
    // Objects nest at most this deep, counting the objects of prefab instances; deeper files
    // are refused with an error.
    static constexpr int kMaxNesting = 200;
    // A scene: {"objects": [object, ...]}. Returns the roots in file order.
    static std::vector<GameObject*> Build(const nlohmann::json& scene, const std::string& file);
    static std::vector<GameObject*> Load(const std::filesystem::path& file);
    // One object tree (a prefab's root) under parent, under construction and not finished: the
    // caller ends the construction.
    static GameObject* BuildTree(const nlohmann::json& object, const std::string& file, Transform* parent);

    // Writes objects back in the same form; references must stay inside them.
    static nlohmann::json Save(std::span<GameObject* const> roots);
    // {"root": object}, the prefab form.
    static nlohmann::json SaveTree(const GameObject& root);

    // The hidden holder of prefab templates in the current engine (inactive, kept across scene
    // switches).
    static GameObject* TemplateHolder();
};

// Copies of a prefab: made from its template like any other copy.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent = nullptr);

}  // namespace engine
