/*
 * Gathers words from the engine's type registry, the animated properties, the physics settings and
 * the content files, and formats single words as dictionary lines. DictionaryWords puts every
 * source into one std::set, so a name met in several places is kept once and the result comes out
 * in the same order whatever order the folders are walked in. The two recursive helpers feed that
 * set from parsed JSON and XML. DictionaryLine works apart from it, on one word at a time.
 */
#include "fuzz/dictionary.h"

#include "fuzz/seed_files.h"

#include "engine/anim/animated_property.h"
#include "engine/data/registry.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/runtime.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <set>

namespace crosswire_fuzz {
namespace {

// Longer strings are texts, not words: a mutation gains nothing from them.
constexpr size_t kMaxWord = 40;

// Keys go in at any length; the limit applies to string values only, and 40 bytes still pass.
// {"type": "Door", "sizes": [1, "big"]} adds type, Door, sizes and big, while the number is passed
// over.
void AddJsonWords(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            out.insert(it.key());
            AddJsonWords(it.value(), out);
        }
    } else if (j.is_array()) {
        for (const auto& e : j) AddJsonWords(e, out);
    } else if (j.is_string() && j.get_ref<const std::string&>().size() <= kMaxWord) {
        out.insert(j.get<std::string>());
    }
}

// Takes element and attribute names, not attribute values or text. The node passed in is not added
// itself, which is why the whole document can be the starting point.
void AddXmlWords(const pugi::xml_node& node, std::set<std::string>& out) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        out.insert(child.name());
        for (pugi::xml_attribute a : child.attributes()) out.insert(a.name());
        AddXmlWords(child, out);
    }
}

}  // namespace

std::vector<std::string> DictionaryWords(const std::filesystem::path& content) {
    engine::Runtime::RegisterEngineTypes();
    std::set<std::string> words;
    for (const engine::TypeReflection* type : engine::RegisteredTypes()) {
        words.insert(type->name);
        for (const engine::FieldBinding* f : type->fields()) words.insert(f->name);
        for (const auto& e : type->ownEntries) words.insert(e->name);
        for (const auto& e : type->staticEntries) words.insert(e->name);
    }
    for (std::string& name : engine::AnimatedProperties::Names()) words.insert(std::move(name));
    std::error_code ec;
    if (std::filesystem::exists(content / "Physics.json", ec)) {
        for (const std::string& name : engine::PhysicsWorld::LoadSettings(content / "Physics.json").layerNames)
            if (!name.empty()) words.insert(name);
    }
    // With ec, a content folder that cannot be opened gives an empty walk instead of an exception.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(content, ec)) {
        if (!entry.is_regular_file()) continue;
        if (entry.path().extension() == ".json") {
            // A file that is not JSON comes back as a discarded value, which matches no branch of
            // AddJsonWords and so adds nothing.
            AddJsonWords(ReadJson(entry.path()), words);
        } else if (entry.path().extension() == ".xml") {
            pugi::xml_document doc;
            if (doc.load_file(entry.path().c_str())) AddXmlWords(doc, words);
        }
    }
    // Numbers at the edges of the types data reaches: counts that overflow or ask for gigabytes
    // are found far sooner from these than from mutated digits.
    for (const char* edge : {"2147483647", "2147483648", "-2147483649", "4294967296", "9223372036854775807",
                             "18446744073709551616", "1e39", "-1e39", "3e38", "1e999", "1e-46", "-0"})
        words.insert(edge);
    // An empty key or string in the content passes the length check, but would become a line
    // without a single byte to insert.
    words.erase("");
    return {words.begin(), words.end()};
}

std::string DictionaryLine(const std::string& word) {
    std::string line = "\"";
    // Unsigned, so that bytes from 0x80 up reach the hex branch as 128 to 255: the UTF-8 bytes C3
    // A9 become \xC3\xA9, and a tab becomes \x09.
    for (const unsigned char c : word) {
        if (c == '\\' || c == '"') {
            line += '\\';
            line += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            line += fmt::format("\\x{:02X}", c);
        } else {
            line += static_cast<char>(c);
        }
    }
    return line + "\"";
}

}  // namespace crosswire_fuzz
