/*
 * Gives scene data a small set of static calls on objects, time, scenes and the application, each
 * a thin forward to the engine, with Register binding them to the names that data uses.
 */
#include "engine/runtime/scene_calls.h"

#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/registry.h"
#include "engine/data/scene_manager.h"
#include "engine/platform/application.h"

namespace engine {

void SceneCalls::Activate(GameObject* object) {
    if (object) object->SetActive(true);
}

void SceneCalls::Deactivate(GameObject* object) {
    if (object) object->SetActive(false);
}

// The engine:: prefix is needed: a bare Destroy would find this method and call itself without
// end.
void SceneCalls::Destroy(GameObject* object) {
    if (object) engine::Destroy(object);
}

void SceneCalls::set_timeScale(float scale) { Time::set_timeScale(scale); }

void SceneCalls::Load(int buildIndex) {
    try {
        SceneManager::LoadScene(buildIndex);
    } catch (const Error& e) {
        Log::Error("Scene.Load({}): {}", buildIndex, e.what());
    }
}

// Goes through Load, so a failed reload is logged too and does not throw an Error at the caller.
void SceneCalls::Reload() { Load(SceneManager::activeScene().buildIndex); }

void SceneCalls::Quit() { Application::Quit(); }

// Scene data refers to these strings, so changing one breaks the scenes that use it, while
// renaming a C++ method does not.
void SceneCalls::Register(TypeBuilder<SceneCalls>& t) {
    t.Name("Scene")
        .StaticEntryPoint("Activate", &SceneCalls::Activate)
        .StaticEntryPoint("Deactivate", &SceneCalls::Deactivate)
        .StaticEntryPoint("Destroy", &SceneCalls::Destroy)
        .StaticEntryPoint("set_timeScale", &SceneCalls::set_timeScale)
        .StaticEntryPoint("Load", &SceneCalls::Load)
        .StaticEntryPoint("Reload", &SceneCalls::Reload)
        .StaticEntryPoint("Quit", &SceneCalls::Quit);
}

}  // namespace engine
