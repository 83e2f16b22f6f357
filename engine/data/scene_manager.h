#pragma once

#include "engine/core/engine_module.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

#include <nlohmann/json_fwd.hpp>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The scene that is running.
struct Scene {
    int buildIndex = -1;
    std::string name;
    [[nodiscard]] bool isValid() const { return buildIndex >= 0; }
};

// A scene load under way. Its progress reads 0.9 once the scene's data is read; the switch
// happens at the end of a later frame, after which it is done (progress 1). A load whose data
// turns out broken ends done with `failed` set, and nothing is switched.
class SceneOperation {
public:
    [[nodiscard]] float progress() const { return _progress; }
    [[nodiscard]] bool isDone() const { return _done; }
    [[nodiscard]] bool failed() const { return _failed; }
    [[nodiscard]] int buildIndex() const { return _index; }

private:
    friend class SceneManager;
    int _index = -1;
    float _progress = 0;
    bool _done = false;
    bool _failed = false;
    bool _read = false;
    // The scene file read, until it is built.
    std::shared_ptr<nlohmann::json> _data;
    std::string _file;
};

// Loads scenes by build index (content/build.json) and switches them at the end of a frame:
// every object of the old scene is deactivated, then destroyed, before any object of the new
// scene is made. The static calls act on the current engine's manager and do nothing without one.
class SceneManager : public EngineModule {
public:
    // Adds a scene manager to the engine, which owns it.
    static SceneManager* Install(Engine& engine);
    ~SceneManager() override;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // The manager the static calls use: the current engine's, or null.
    [[nodiscard]] static SceneManager* Current();

    // Reads the scene's data now and switches at the end of this frame. An index outside the
    // build list raises engine::Error and nothing changes.
    static void LoadScene(int buildIndex);
    // Reads the data at the end of this frame (progress 0.9), switches at the end of the next.
    static std::shared_ptr<SceneOperation> LoadSceneAsync(int buildIndex);
    // Switches at once (start-up, tests); throws on a bad index or broken data.
    static void LoadSceneNow(int buildIndex);

    [[nodiscard]] static Scene activeScene();
    [[nodiscard]] static Scene GetActiveScene() { return activeScene(); }

    // The scene paths by build index: content/build.json {"scenes": ["Scenes/Menu", ...]},
    // unless set.
    [[nodiscard]] const std::vector<std::string>& buildList();
    void SetBuildList(std::vector<std::string> scenes);

    // The object (a root) and everything below it survive scene switches.
    static void DontDestroyOnLoad(GameObject* object);

    void OnEndFrame() override;

private:
    SceneManager();
    void CheckIndex(int index);
    void Read(SceneOperation& op);
    void Switch(SceneOperation& op);

    std::optional<std::vector<std::string>> _buildList;
    std::deque<std::shared_ptr<SceneOperation>> _queue;
    Scene _active;
};

// Puts the preference store's writes on disk at the end of every frame.
class PreferenceFlushModule : public EngineModule {
public:
    // Adds the flush to the engine, which owns it.
    static PreferenceFlushModule* Install(Engine& engine);
    void OnEndFrame() override;

private:
    PreferenceFlushModule() = default;
};

}  // namespace engine
