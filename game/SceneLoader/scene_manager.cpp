/*
 * Loads scenes by build index behind a loading screen. The static LoadScene goes through
 * `instance`, which OnStart sets, so a call before then only logs an error. Load checks the index
 * and starts the Loading routine, which begins the load and refreshes the bar and text once a
 * frame until the operation is done.
 */
#include "game/SceneLoader/scene_manager.h"

#include "engine/core/error.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/text_format.h"

#include <algorithm>

namespace Varnelo::SceneLoader {

engine::Ref<SceneManager> SceneManager::instance;

// The loader started last takes over from an earlier one.
void SceneManager::OnStart() { instance = this; }

void SceneManager::LoadScene(int index) {
    SceneManager* loader = instance.get();
    if (!loader) {
        engine::Log::Error("SceneManager.LoadScene({}): no scene loader has started in this scene", index);
        return;
    }
    loader->Load(index);
}

void SceneManager::ReloadScene() { LoadScene(GetActiveScene().buildIndex); }

engine::Scene SceneManager::GetActiveScene() { return engine::SceneManager::GetActiveScene(); }

// A load progress of 0.45 shows as 0.5; from 0.9 up it shows 1.
float SceneManager::ShownProgress(float loadProgress) { return std::clamp(loadProgress / 0.9f, 0.0f, 1.0f); }

void SceneManager::Load(int index) {
    engine::SceneManager* scenes = engine::SceneManager::Current();
    // Without a platform manager the count is 0, so every index is refused.
    const size_t count = scenes ? scenes->buildList().size() : 0;
    if (index < 0 || static_cast<size_t>(index) >= count) {
        engine::Log::Error("SceneManager.LoadScene({}): the build list has scenes 0 to {}", index,
                           static_cast<int>(count) - 1);
        return;
    }
    StartRoutine(Loading(index));
}

engine::Routine SceneManager::Loading(int index) {
    const std::shared_ptr<engine::SceneOperation> op = engine::SceneManager::LoadSceneAsync(index);
    if (engine::GameObject* screen = loadScreen.get()) screen->SetActive(true);
    while (!op->isDone()) {
        const float p = ShownProgress(op->progress());
        // Bar and text are each optional: an empty reference is skipped and the load goes on.
        if (engine::Slider* bar = slider.get()) bar->set_value(p);
        if (engine::Label* text = prorgressText.get()) text->set_text(engine::FloatToString(p * 100) + "%");
        co_await engine::NextFrame();
    }
}

void SceneManager::Register(engine::TypeBuilder<SceneManager>& t) {
    t.Name("SceneManager")
        .Field("loadScreen", &SceneManager::loadScreen)
        .Field("slider", &SceneManager::slider)
        .Field("prorgressText", &SceneManager::prorgressText)
        .StaticEntryPoint("LoadScene", &SceneManager::LoadScene)
        .StaticEntryPoint("ReloadScene", &SceneManager::ReloadScene);
}

CROSSWIRE_REGISTER(SceneManager)

}  // namespace Varnelo::SceneLoader
