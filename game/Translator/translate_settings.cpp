/*
 * Finds translations by id in XML documents, one for each listed language, held in slots that
 * match the order of `languages`. The first lookup runs Init, which parses the files; later ones
 * go from the stored selection through GetIndex to a slot, then scan the root's children for the
 * id. The selection is kept in the preference store, not in this object, so a language switch only
 * writes it and has the active texts fetch themselves again. Codes, not names, decide whether two
 * languages are the same.
 */
#include "game/Translator/translate_settings.h"

#include "game/Translator/translated_text.h"

#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/platform/preference_store.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <array>

namespace Varnelo::Translator {
namespace {

constexpr int kMaxDepth = 64;

bool IsWhitespace(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Parses one language file into `doc`, refusing what would make id lookups ambiguous.
void Parse(pugi::xml_document& doc, const std::string& text, const std::string& code) {
    const std::string file = "Languages/" + code + ".xml";
    // parse_ws_pcdata_single keeps whitespace when it is an element's only content, so a
    // translation that is just a space survives, while indentation between elements is dropped.
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(),
                                                          pugi::parse_default | pugi::parse_ws_pcdata_single,
                                                          pugi::encoding_utf8);
    if (!parsed) {
        // Clearing the document leaves the slot empty, so a later lookup finds no root and reports
        // the file.
        doc.reset();
        throw engine::Error(fmt::format("{}: malformed XML: {} at byte {}", file, parsed.description(), parsed.offset));
    }
    // Texts are gathered by walking down the elements; a bounded depth keeps that walk (and the
    // document's own) off the end of the stack.
    int depth = 0;
    // A walk in document order without recursion, so measuring the depth can't itself overflow the
    // stack. The document element is at depth 0 and text nodes count as a level: an element
    // directly under the root is at 1 and its text at 2.
    for (pugi::xml_node n = doc.document_element(); n;) {
        if (depth > kMaxDepth) {
            doc.reset();
            throw engine::Error(fmt::format("{}: elements are nested more than {} levels deep", file, kMaxDepth));
        }
        if (n.first_child()) {
            n = n.first_child();
            ++depth;
            continue;
        }
        // Climbs until some ancestor has a next sibling. Leaving the document element takes depth
        // to -1, and the null node set there ends the outer loop.
        while (n && !n.next_sibling()) {
            n = n.parent();
            --depth;
            if (depth < 0) n = pugi::xml_node();
        }
        if (n) n = n.next_sibling();
    }
    for (pugi::xml_node child : doc.document_element().children()) {
        const bool element = child.type() == pugi::node_element;
        if (!element && IsWhitespace(child.value())) continue;
        if (!element || !child.attribute("id")) {
            // The message is built before the reset, which frees the memory that child.name()
            // points into.
            const std::string what = element ? fmt::format("element <{}> has no \"id\" attribute", child.name())
                                             : std::string("text outside an element under the document element");
            doc.reset();
            throw engine::Error(fmt::format("{}: {}", file, what));
        }
    }
}

// All text and CDATA below the node, in document order.
void AppendText(pugi::xml_node node, std::string& out) {
    // Text inside nested elements is joined in place, so "Hi " followed by an element holding
    // "you" gives "Hi you". The depth check in Parse bounds the recursion.
    for (pugi::xml_node c : node.children()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
        else if (c.type() == pugi::node_element) AppendText(c, out);
    }
}

// A linear scan in which the first match wins when an id occurs twice.
pugi::xml_node FindChild(const pugi::xml_node& root, std::string_view id) {
    for (pugi::xml_node child : root.children())
        if (child.type() == pugi::node_element && child.attribute("id").value() == id) return child;
    return {};
}

}  // namespace

std::string TranslateSettings::SelectedLanguage() const {
    return engine::PreferenceStore::Main().GetString(kSelectedKey, engine::ToString(startLanguage));
}

void TranslateSettings::set_SelectedLanguage(const std::string& value) {
    engine::PreferenceStore::Main().SetString(kSelectedKey, value);
}

void TranslateSettings::Init() {
    // Listeners run before `languages` is checked or read, so a change they make to it takes
    // effect in this initialisation.
    onInit.Invoke();
    if (languages.empty()) {
        const auto file = engine::Assets::FindFile(kAssetPath, std::array<std::string_view, 1>{".json"});
        throw engine::Error(fmt::format("{}: field 'languages': the list is empty; it names the languages whose documents "
                                        "(Languages/<code>.xml) the game reads",
                                        file ? file->string() : std::string(kAssetPath)));
    }
    if (startLanguageLikeSystem) set_SelectedLanguage(std::string(engine::ToString(engine::Application::DeviceLanguage())));
    // Every slot gets a document before any file is read, so a file that fails leaves empty
    // documents behind it and later look-ups report the missing file instead of crashing.
    documents.emplace();
    documents->reserve(languages.size());
    for (size_t i = 0; i < languages.size(); ++i) documents->push_back(std::make_unique<pugi::xml_document>());
    for (size_t i = 0; i < languages.size(); ++i) {
        // Codes come from the list, never from the stored selection: it cannot name a file.
        const std::string code = Language::ConvertToISO(languages[i]);
        // A failure here or in Parse leaves this slot and the later ones empty. Because
        // `documents` already has its full size, lookups by a listed index do not run Init again.
        auto asset = engine::Assets::Load<engine::TextAsset>("Languages/" + code);
        if (!asset) throw engine::Error("File Resources/Languages/" + code + ".xml not found!");
        Parse(*(*documents)[i], asset->text, code);
    }
}

int TranslateSettings::GetIndex(const std::string& lang) const {
    // With Russian, English and Turkish listed, "English" and "en" both give 1, while "xx" matches
    // nothing and gives 0. An unknown longer name turns into "en" first, so it selects English,
    // unlogged, when that is listed.
    const std::string code = Language::ConvertToISO(lang);
    for (size_t i = 0; i < languages.size(); ++i)
        if (Language::ConvertToISO(languages[i]) == code) return static_cast<int>(i);
    engine::Log::Error("Language " + lang + " in TranslateSettings not found, setting default!");
    return 0;
}

const pugi::xml_document& TranslateSettings::GetDocument(int id) {
    // An index outside the slots also runs Init, which replaces the documents, so references
    // handed out earlier don't outlive it. The second check then throws for an index that is still
    // outside.
    if (!documents || id < 0 || static_cast<size_t>(id) >= documents->size()) Init();
    if (id < 0 || static_cast<size_t>(id) >= documents->size())
        throw engine::Error(fmt::format("TranslateSettings: no language {} (the list has {})", id, documents->size()));
    return *(*documents)[static_cast<size_t>(id)];
}

const pugi::xml_document& TranslateSettings::GetDocument(const std::string& lang) { return GetDocument(GetIndex(lang)); }

const pugi::xml_document& TranslateSettings::GetDocument() {
    // The index is resolved before the initialisation this look-up may run.
    const int index = GetIndex(SelectedLanguage());
    return GetDocument(index);
}

bool TranslateSettings::FindInnerText(const std::string& atributeValue, std::string& innerText) {
    const pugi::xml_node root = GetDocument().document_element();
    if (!root) throw engine::Error(Language::ConvertToISO(SelectedLanguage()) + ".xml not found!");
    if (pugi::xml_node child = FindChild(root, atributeValue)) {
        innerText.clear();
        AppendText(child, innerText);
        return true;
    }
    innerText = atributeValue + " in " + SelectedLanguage() + " not found!";
    return false;
}

bool TranslateSettings::FindId(const std::string& value) {
    const pugi::xml_node root = GetDocument().document_element();
    if (!root) throw engine::Error(SelectedLanguage() + ".xml not found!");
    return static_cast<bool>(FindChild(root, value));
}

void TranslateSettings::SwitchLanguage(int index) {
    if (index < 0 || static_cast<size_t>(index) >= languages.size()) {
        engine::Log::Error("TranslateSettings: no language at index {} (the list has {}); the selection is kept", index,
                           languages.size());
        return;
    }
    // Stored before the refresh, since each text looks up the selection again while it refreshes.
    set_SelectedLanguage(std::string(engine::ToString(languages[static_cast<size_t>(index)])));
    RefreshTexts();
}

void TranslateSettings::SwitchLanguage(const std::string& lang) {
    // The string is stored unchecked; GetIndex settles what it means at the next lookup.
    set_SelectedLanguage(lang);
    RefreshTexts();
}

void TranslateSettings::RefreshTexts() {
    // No guard: a text that fails ends the switch, and the rest refresh at their next activation.
    for (TranslatedText* text : engine::FindObjectsOfType<TranslatedText>()) text->Init();
}

std::shared_ptr<TranslateSettings> TranslateSettings::Load() {
    auto settings = engine::Assets::Load<TranslateSettings>(kAssetPath);
    if (!settings) throw engine::Error(fmt::format("TranslateSettings: no data asset at path \"{}\"", kAssetPath));
    return settings;
}

// Defined here because destroying the unique_ptr documents needs the complete pugi::xml_document,
// which the header only declares.
TranslateSettings::TranslateSettings() = default;

TranslateSettings::~TranslateSettings() = default;

void TranslateSettings::Register(engine::TypeBuilder<TranslateSettings>& t) {
    t.Name("TranslateSettings")
        .Field("startLanguageLikeSystem", &TranslateSettings::startLanguageLikeSystem)
        .Field("startLanguage", &TranslateSettings::startLanguage)
        .Field("languages", &TranslateSettings::languages)
        .Field("onInit", &TranslateSettings::onInit)
        .EntryPoint("SwitchLanguage", static_cast<void (TranslateSettings::*)(int)>(&TranslateSettings::SwitchLanguage))
        .EntryPoint("SwitchLanguageByName",
                    static_cast<void (TranslateSettings::*)(const std::string&)>(&TranslateSettings::SwitchLanguage));
}

CROSSWIRE_REGISTER(TranslateSettings)

}  // namespace Varnelo::Translator
