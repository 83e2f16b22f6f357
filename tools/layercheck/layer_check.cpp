#include "tools/layercheck/layer_check.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace layercheck {
namespace {

constexpr const char* kEngine = "engine";

// A file that cannot be opened reads as empty text. ReadGraph then knows only game and app, and
// CheckDocs reports missing markers.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// generic_string writes forward slashes on every platform, which ModuleOf splits at and the
// messages show.
std::string Relative(const fs::path& root, const fs::path& file) {
    return fs::relative(file, root).generic_string();
}

// The module a project path (from the root, with forward slashes) belongs to; empty when it is
// outside the checked layers (tests, bench, tools).
std::string ModuleOf(const std::string& path) {
    auto first = path.find('/');
    if (first == std::string::npos) return {};
    const std::string top = path.substr(0, first);
    if (top == kEngine) {
        auto second = path.find('/', first + 1);
        if (second == std::string::npos) return {};
        // In "engine/core/a.h" the slashes are at 6 and 11, so this takes 4 characters from 7:
        // "core". A file directly in engine/ has no second slash and belongs to no module.
        return path.substr(first + 1, second - first - 1);
    }
    if (top == "game" || top == "app") return top;
    return {};
}

// Heavy libraries that stay out of every header of the engine and the game: their types are
// forward-declared there (json_fwd.hpp, SDL_Event, pugi::xml_document) and only .cpp files
// include the real thing. engine/data/json.h is where the engine's .cpp files get the JSON type.
constexpr const char* kNotInHeaders[] = {"nlohmann/json.hpp", "pugixml.hpp", "engine/data/json.h"};
// Exempt from the header rule as a file, yet on the list above as an include, so that no other
// header pulls in the JSON type through it.
constexpr const char* kJsonHeader = "engine/data/json.h";

// Every SDL header ("SDL.h", "SDL_keycode.h", "SDL2/SDL_events.h"): the platform stays behind the
// engine's own types in every header.
bool IsSdlHeader(const std::string& include) { return include.rfind("SDL", 0) == 0; }

// The game's packages are the folders under game/ beside Scripts/ (TutorialManager, Translator,
// Mediation, ...): reusable pieces the game's scripts build on, never the other way round.
constexpr const char* kScripts = "game/Scripts/";
bool InGamePackage(const std::string& rel) {
    if (rel.rfind("game/", 0) != 0 || rel.rfind(kScripts, 0) == 0) return false;
    return rel.find('/', 5) != std::string::npos;
}

bool IsHeader(const fs::path& file) {
    const std::string ext = file.extension().string();
    return ext == ".h" || ext == ".hpp";
}

}  // namespace

// Walks the graph from one module through its direct dependencies until it meets the other. From
// render to math: render leads to core and data, data leads only to core again, and core names
// math, so it is allowed.
bool Graph::Allows(const std::string& from, const std::string& to) const {
    if (from == to) return true;
    std::set<std::string> seen;
    std::vector<std::string> open{from};
    while (!open.empty()) {
        const std::string m = open.back();
        open.pop_back();
        auto it = deps.find(m);
        // A name that appears only as a dependency has no entry of its own and leads nowhere.
        if (it == deps.end()) continue;
        for (const std::string& d : it->second) {
            if (d == to) return true;
            // A module found before is not queued again, so the walk ends even on a cycle.
            if (seen.insert(d).second) open.push_back(d);
        }
    }
    return false;
}

Graph ReadGraph(const fs::path& root) {
    Graph g;
    const std::string text = ReadText(root / kEngine / "CMakeLists.txt");
    // crosswire_module(crosswire_name folder [DEPS a b ...])
    static const std::regex call(R"(crosswire_module\(\s*crosswire_(\w+)\s+(\w+)([^)]*)\))");
    std::set<std::string> engineModules;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
        // Modules are keyed by folder, but dependencies are stored by target name without the
        // prefix. The two must be the same word, as in crosswire_core and core, or a dependency
        // leads to no entry.
        const std::string folder = (*it)[2];
        // Creates the entry even when no DEPS follow; CheckIncludes takes a module without one for
        // unknown.
        std::set<std::string>& deps = g.deps[folder];
        engineModules.insert(folder);
        std::istringstream args((*it)[3].str());
        std::string word;
        bool inDeps = false;
        while (args >> word) {
            if (word == "DEPS") {
                inDeps = true;
            } else if (inDeps && word.rfind("crosswire_", 0) == 0) {
                deps.insert(word.substr(std::string("crosswire_").size()));
            }
        }
    }
    // Set by rule, not read from the build file: both may use every engine module, and the app the
    // game as well.
    g.deps["game"] = engineModules;
    g.deps["app"] = engineModules;
    g.deps["app"].insert("game");
    return g;
}

std::vector<Violation> CheckIncludes(const fs::path& root, const Graph& graph) {
    std::vector<Violation> out;
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    static const std::regex anyInclude(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    for (const char* top : {kEngine, "game", "app"}) {
        if (!fs::exists(root / top)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".hpp" || ext == ".inl"))
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string rel = Relative(root, file);
            const std::string from = ModuleOf(rel);
            if (from.empty()) continue;
            std::ifstream in(file);
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                std::smatch m;
                if (top != std::string("app") && IsHeader(file) && rel != kJsonHeader &&
                    std::regex_search(line, m, anyInclude)) {
                    bool heavy = IsSdlHeader(m[1]);
                    for (const char* each : kNotInHeaders) heavy = heavy || m[1] == each;
                    if (heavy)
                        out.push_back({rel, number,
                                       "\"" + m[1].str() + "\" stays out of headers: forward-declare what the header names"});
                }
                if (!std::regex_search(line, m, include)) continue;
                const std::string target = m[1];
                const std::string to = ModuleOf(target);
                if (to.empty()) {
                    const std::string top2 = target.substr(0, target.find('/'));
                    if (top2 == "tests" || top2 == "bench" || top2 == "tools") {
                        out.push_back({rel, number, "\"" + target + "\": the program never includes " + top2 + "/"});
                    } else {
                        out.push_back({rel, number,
                                       "\"" + target + "\": project headers are included from the project root (\"" +
                                           kEngine + "/...\", \"game/...\")"});
                    }
                    continue;
                }
                if (InGamePackage(rel) && target.rfind(kScripts, 0) == 0) {
                    out.push_back({rel, number, "\"" + target + "\": the game's packages never include " + kScripts});
                    continue;
                }
                if (graph.deps.find(to) == graph.deps.end()) {
                    out.push_back({rel, number, "\"" + target + "\": no module " + to});
                } else if (!graph.Allows(from, to)) {
                    out.push_back({rel, number, "\"" + target + "\": " + from + " does not build on " + to});
                }
            }
        }
    }
    return out;
}

std::string Describe(const Graph& graph) {
    // Highest layer first: a module comes before everything it builds on, ties by name.
    std::map<std::string, int> height;
    // The longest way down from a module: 0 without dependencies, otherwise one more than its
    // highest dependency. With math 0, core is 1 and data 2. Results are kept in height, so each
    // module is worked out once.
    std::function<int(const std::string&)> heightOf = [&](const std::string& m) {
        auto found = height.find(m);
        if (found != height.end()) return found->second;
        height[m] = 0;  // a cycle would stop here
        int h = 0;
        auto it = graph.deps.find(m);
        if (it != graph.deps.end())
            for (const std::string& d : it->second) h = std::max(h, heightOf(d) + 1);
        return height[m] = h;
    };
    std::vector<std::string> modules;
    for (const auto& [m, _] : graph.deps) {
        // Every height must be known before the sort, whose comparison only looks them up.
        heightOf(m);
        modules.push_back(m);
    }
    std::sort(modules.begin(), modules.end(), [&](const std::string& a, const std::string& b) {
        if (height[a] != height[b]) return height[a] > height[b];
        return a < b;
    });
    std::ostringstream s;
    s << "```\n";
    for (const std::string& m : modules) {
        const bool engineModule = m != "game" && m != "app";
        std::string name = engineModule ? std::string(kEngine) + "/" + m : m + "/";
        // Pads names to 16 columns so the arrows line up: "engine/core" has 11 characters and gets
        // 5 spaces. A name of 16 or more still gets one.
        s << name << std::string(name.size() < 16 ? 16 - name.size() : 1, ' ') << "-> ";
        const std::set<std::string>& deps = graph.deps.at(m);
        // Game and app get fixed text in place of their sets, so a new engine module adds its own
        // line without changing theirs.
        if (m == "game") {
            s << "engine/*";
        } else if (m == "app") {
            s << "game/, engine/*";
        } else if (deps.empty()) {
            s << "(nothing of ours)";
        } else {
            bool first = true;
            for (const std::string& d : deps) {
                s << (first ? "" : ", ") << d;
                first = false;
            }
        }
        s << "\n";
    }
    s << "```\n";
    return s.str();
}

std::vector<Violation> CheckDocs(const fs::path& root, const Graph& graph) {
    const std::string docs = "docs/architecture.md";
    const std::string text = ReadText(root / docs);
    const auto begin = text.find(kDocsBegin);
    const auto end = text.find(kDocsEnd);
    const std::string expected = Describe(graph);
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        return {{docs, 0, std::string("the layer graph markers are missing; put this between ") + kDocsBegin +
                              " and " + kDocsEnd + ":\n" + expected}};
    std::string shown = text.substr(begin + std::string(kDocsBegin).size(), end - begin - std::string(kDocsBegin).size());
    // Drops the line break after the begin marker. The one before the end marker stays, because
    // Describe's text ends with a newline and the comparison is exact.
    shown.erase(0, shown.find_first_not_of('\n'));
    if (shown != expected) return {{docs, 0, "the layer graph is out of date; it reads:\n" + expected}};
    return {};
}

}  // namespace layercheck
