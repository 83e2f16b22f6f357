#pragma once

#include "engine/core/component.h"
#include "engine/data/asset.h"
#include "engine/data/registry.h"
#include "engine/math/vec2.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace Varnelo::Translator {

// A button per language of the translation settings' list, in its order: made at creation from a
// prefab under this object, named "Language" and the language's code ("LanguageEn"), captioned by
// the text id "Language" and the language's name ("LanguageEnglish"). A press selects the language
// by name; the selected language's button shows its "Selected" part.
class LanguageButtons : public engine::Component {
public:
    std::shared_ptr<engine::Prefab> button;
    // Where the first button sits (its anchored position) and how far each next one is moved.
    engine::Vec2 first;
    engine::Vec2 step{220, 0};

    // Shows the mark on the selected language's button only.
    void MarkSelected();

    static void Register(engine::TypeBuilder<LanguageButtons>& t);

protected:
    void OnCreate() override;

private:
    struct Made {
        engine::Ref<engine::GameObject> button;
        std::string code;
    };
    std::vector<Made> _made;
};

}  // namespace Varnelo::Translator
