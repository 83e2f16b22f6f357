#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/signal.h"
#include "engine/data/registry.h"

#include <string>
#include <vector>

namespace engine {
class Label;
class RectTransform;
}  // namespace engine

// The controls screen: one row per action of KeyBindings (its caption, then its keys on a button),
// built under the object at creation, with "Reset" and "Back" below. Pressing a row's button (a
// click, a key or the controller's A) waits for the next key, which becomes the action's key (one
// held by another action is swapped); "Reset" puts every default back. Everything is kept at once.
class ControlsPanel : public engine::Component {
public:
    // Raised by "Back" (the scene shows the settings again); the panel hides itself first.
    engine::Signal<> onBack;

    // The action waiting for its new key; empty when none.
    [[nodiscard]] const std::string& listening() const { return _listening; }
    // Waits for the action's new key.
    void Listen(const std::string& action);
    void ResetBindings();
    void Close();
    // The key names shown on the action's row.
    [[nodiscard]] std::string ShownKeys(const std::string& action) const;

    static void Register(engine::TypeBuilder<ControlsPanel>& t);

protected:
    void OnCreate() override;
    void OnDeactivate() override;

private:
    struct Row {
        std::string action;
        engine::Ref<engine::Label> keys;
    };
    void Build();
    void Refresh();
    engine::RectTransform* Place(engine::GameObject* o, float x, float y, float w, float h);
    engine::GameObject* MakeButton(const std::string& name, const std::string& textId, float x, float y, float w);

    std::vector<Row> _rows;
    std::string _listening;
};
