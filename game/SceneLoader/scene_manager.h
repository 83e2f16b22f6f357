#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/data/registry.h"
#include "engine/data/scene_manager.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"

namespace Varnelo::SceneLoader {

// Changes scene behind a loading screen with a progress bar and a percentage. One per scene that
// can start a change; it becomes the current loader at its start.
class SceneManager : public engine::Component {
public:
    // The loader of the current scene.
    static engine::Ref<SceneManager> instance;

    // Inactive until a load starts.
    engine::Ref<engine::GameObject> loadScreen;
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Label> prorgressText;

    // Loads scene `index` behind the current loader's screen. Without a started loader, or with
    // an index outside the build list, it logs an error and shows nothing.
    static void LoadScene(int index);
    // The running scene again, the same way.
    static void ReloadScene();
    [[nodiscard]] static engine::Scene GetActiveScene();

    // The shown progress for the platform's: the load is complete to the eye at 0.9, when only
    // the switch-over remains.
    [[nodiscard]] static float ShownProgress(float loadProgress);

    static void Register(engine::TypeBuilder<SceneManager>& t);

protected:
    void OnStart() override;

private:
    void Load(int index);
    engine::Routine Loading(int index);
};

}  // namespace Varnelo::SceneLoader
