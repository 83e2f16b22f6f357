#pragma once

#include "game/Translator/translate_settings.h"

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"
#include "engine/ui/label.h"
#include "engine/ui/text_mesh.h"

#include <functional>
#include <memory>
#include <string_view>
#include <optional>
#include <string>
#include <vector>

namespace Varnelo::Translator {

// Shows the translation of `id` in its object's label and/or 3D text, fetched again at every
// activation and language switch, with the last values given to SetValue formatted in.
class TranslatedText : public engine::Component {
public:
    // The text id; an empty one becomes the object's name at creation.
    std::string id;

    // Fetches the text and shows it with the stored values. A missing id raises engine::Error and
    // leaves the labels as they were.
    void Init();
    // Formats values into the text ({0} is the first). Without values the plain text shows and
    // the values stored before are kept.
    void SetValue(const std::optional<std::vector<std::string>>& value);
    void SetValue(const std::string& value);
    // A whole number shows without a decimal part ("5").
    void SetValue(float value);
    // Shows the text of another id (fetched at once when active, else at the next activation).
    void SetId(const std::string& value);
    // Writes the fetched text into the labels, unformatted.
    void ReloadText();

    static void Register(engine::TypeBuilder<TranslatedText>& t);

    // Marks "[[Name]]" in a text become what this returns for Name (the game names the key or
    // controller button bound to a control there), read each time the text is shown; without a
    // source, or for an empty answer, the mark goes away.
    static void SetMarkSource(std::function<std::string(std::string_view)> source) { MarkSource() = std::move(source); }
    // The text with its marks filled in.
    [[nodiscard]] static std::string FillMarks(const std::string& text);

protected:
    void OnCreate() override;
    void OnActivate() override;

private:
    static std::function<std::string(std::string_view)>& MarkSource() {
        static std::function<std::string(std::string_view)> source;
        return source;
    }

    std::string text;
    engine::Ref<engine::Label> uiText;
    engine::Ref<engine::TextMesh> textMesh;
    std::shared_ptr<TranslateSettings> settings;
    std::optional<std::vector<std::string>> value;
};

}  // namespace Varnelo::Translator
