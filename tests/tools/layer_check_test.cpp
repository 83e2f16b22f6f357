// The layer check on small source trees written for each case.
#include "tools/layercheck/layer_check.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The build file the tests start from: math at the bottom, then core, then data, with render and
// audio side by side above it. The library names among the DEPS are there to be ignored by the
// reader.
constexpr const char* kModules = R"(
crosswire_module(crosswire_math math)
crosswire_module(crosswire_core core DEPS crosswire_math spdlog::spdlog)
crosswire_module(crosswire_data data DEPS crosswire_core nlohmann_json::nlohmann_json)
crosswire_module(crosswire_render render DEPS crosswire_data crosswire_core)
crosswire_module(crosswire_audio audio DEPS crosswire_data)
)";

// Each test gets its own source tree holding just the engine's build file, adds the files its case
// needs and runs the checks on the result.
class LayerCheckTest : public ::testing::Test {
protected:
    LayerCheckTest() { Write("engine/CMakeLists.txt", kModules); }

    void Write(const std::string& path, const std::string& text) {
        // WriteFile makes no folders, so "engine/core/a.h" first needs engine/core. Writing a path
        // again replaces the file, which the docs test relies on.
        fs::create_directories((dir.path() / path).parent_path());
        testing_support::WriteFile(dir.path() / path, text);
    }

    // Reads the graph anew at each call, so it sees whatever was written before. Each violation
    // becomes one string, file, line and message joined by colons, which a test can compare whole.
    std::vector<std::string> Problems() {
        std::vector<std::string> out;
        for (const auto& v : layercheck::CheckIncludes(dir.path(), layercheck::ReadGraph(dir.path())))
            out.push_back(v.file + ":" + std::to_string(v.line) + ": " + v.message);
        return out;
    }

    // Constructed before the constructor's body runs, so Write can already use it there.
    testing_support::TempDir dir;
};

TEST_F(LayerCheckTest, ReadsTheEngineFoldersAndTheirDepsFromTheBuild) {
    const layercheck::Graph g = layercheck::ReadGraph(dir.path());
    // spdlog::spdlog stands in core's DEPS too, but is no module of the project and must not show
    // up.
    EXPECT_EQ(g.deps.at("core"), (std::set<std::string>{"math"}));
    EXPECT_EQ(g.deps.at("render"), (std::set<std::string>{"data", "core"}));
    // A module without DEPS still has an entry; at() would throw if it were left out.
    EXPECT_TRUE(g.deps.at("math").empty());
    // The build file never mentions game: ReadGraph gives it every engine module it found.
    EXPECT_EQ(g.deps.at("game"), (std::set<std::string>{"math", "core", "data", "render", "audio"}));
    EXPECT_TRUE(g.deps.at("app").count("game"));
}

// One file with one include, and the message expected for it. The name becomes the end of the
// test's name, so it must be unique and made of letters, digits or underscores.
struct IncludeCase {
    const char* name;
    const char* file;
    const char* include;
    const char* problem;  // empty: allowed
};

class IncludeRule : public LayerCheckTest, public ::testing::WithParamInterface<IncludeCase> {};

TEST_P(IncludeRule, IsAllowedOrReported) {
    const IncludeCase& c = GetParam();
    Write(c.file, std::string("#pragma once\n\n#include <vector>\n#include \"") + c.include + "\"\n");
    const std::vector<std::string> problems = Problems();
    if (c.problem[0] == '\0') {
        EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    } else {
        // Stops the test here unless there is exactly one problem, since the next line reads
        // problems[0].
        ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
        EXPECT_EQ(problems[0], std::string(c.file) + ":4: " + c.problem);
    }
}

const IncludeCase kIncludes[] = {
    {"SameFolder", "engine/core/a.h", "engine/core/b.h", ""},
    {"DirectDependency", "engine/render/a.cpp", "engine/data/b.h", ""},
    {"DependencyOfADependency", "engine/render/a.cpp", "engine/math/v.h", ""},
    {"UpwardInTheEngine", "engine/core/a.h", "engine/render/mesh.h", "\"engine/render/mesh.h\": core does not build on render"},
    {"SidewaysInTheEngine", "engine/audio/a.cpp", "engine/render/mesh.h",
     "\"engine/render/mesh.h\": audio does not build on render"},
    {"EngineIncludingTheGame", "engine/data/a.cpp", "game/Scripts/x.h", "\"game/Scripts/x.h\": data does not build on game"},
    {"GameIncludingTheEngine", "game/Scripts/x.cpp", "engine/render/mesh.h", ""},
    {"GameIncludingTheGame", "game/Scripts/x.cpp", "game/TAP/taker.h", ""},
    {"GameIncludingTheApp", "game/Scripts/x.cpp", "app/options.h", "\"app/options.h\": game does not build on app"},
    {"AppIncludingBoth", "app/main.cpp", "game/Scripts/x.h", ""},
    {"GameFromItsOwnRoot", "game/Scripts/x.cpp", "TAP/taker.h",
     "\"TAP/taker.h\": project headers are included from the project root (\"engine/...\", \"game/...\")"},
    {"ProgramIncludingTests", "engine/core/a.cpp", "tests/support/engine_fixture.h",
     "\"tests/support/engine_fixture.h\": the program never includes tests/"},
    {"UnknownEngineFolder", "game/a.cpp", "engine/nowhere/x.h", "\"engine/nowhere/x.h\": no module nowhere"},
    {"TestsIncludeAnything", "tests/engine/core/a_test.cpp", "game/Scripts/x.h", ""},
    {"PackageIncludingTheScripts", "game/Mediation/ads.cpp", "game/Scripts/Settings/settings.h",
     "\"game/Scripts/Settings/settings.h\": the game's packages never include game/Scripts/"},
    {"PackageHeaderIncludingTheScripts", "game/TutorialManager/a.h", "game/Scripts/x.h",
     "\"game/Scripts/x.h\": the game's packages never include game/Scripts/"},
    {"PackageIncludingAPackage", "game/Mediation/ads.h", "game/Translator/translated_text.h", ""},
    {"ScriptsIncludingAPackage", "game/Scripts/x.cpp", "game/TutorialManager/tutorial.h", ""},
    {"TheGamesOwnRootIncludingTheScripts", "game/game_module.cpp", "game/Scripts/x.h", ""},
    {"TheJsonTypeInASource", "engine/data/scene.cpp", "engine/data/json.h", ""},
    {"TheJsonTypeInAHeader", "engine/data/scene.h", "engine/data/json.h",
     "\"engine/data/json.h\" stays out of headers: forward-declare what the header names"},
};

// Library headers in angle brackets: only the heavy ones are watched, and only in headers.
struct LibraryCase {
    const char* name;
    const char* file;
    const char* include;
    bool reported;
};

class LibraryRule : public LayerCheckTest, public ::testing::WithParamInterface<LibraryCase> {};

TEST_P(LibraryRule, HeavyLibrariesStayOutOfHeaders) {
    const LibraryCase& c = GetParam();
    // Angle brackets keep the rules for project includes out of it: a quoted "SDL.h" would also be
    // reported as not starting at the project root, giving two problems instead of one.
    Write(c.file, std::string("#pragma once\n#include <") + c.include + ">\n");
    EXPECT_EQ(Problems().size(), c.reported ? 1u : 0u) << ::testing::PrintToString(Problems());
}

const LibraryCase kLibraries[] = {
    {"JsonInAnEngineHeader", "engine/data/a.h", "nlohmann/json.hpp", true},
    {"JsonDeclarationsInAHeader", "engine/data/a.h", "nlohmann/json_fwd.hpp", false},
    {"JsonInASource", "engine/data/a.cpp", "nlohmann/json.hpp", false},
    {"SdlInAHeader", "engine/render/window.h", "SDL.h", true},
    {"SdlEventsInAHeader", "engine/render/input.h", "SDL_events.h", true},
    {"SdlKeycodesInAHeader", "engine/ui/keys.h", "SDL_keycode.h", true},
    {"SdlByFolderInAGameHeader", "game/Scripts/keys.h", "SDL2/SDL_keycode.h", true},
    {"SdlKeycodesInASource", "engine/ui/keys.cpp", "SDL_keycode.h", false},
    {"XmlInAGameHeader", "game/Translator/a.h", "pugixml.hpp", true},
    {"XmlInAGameSource", "game/Translator/a.cpp", "pugixml.hpp", false},
    {"TheAppIsNotWatched", "app/options.h", "SDL.h", false},
    {"OtherLibraries", "engine/core/a.h", "fmt/format.h", false},
};

// The lambda names each test after its case, as in
// LayerCheck/LibraryRule.HeavyLibrariesStayOutOfHeaders/JsonInASource, instead of by index.
INSTANTIATE_TEST_SUITE_P(LayerCheck, LibraryRule, ::testing::ValuesIn(kLibraries),
                         [](const ::testing::TestParamInfo<LibraryCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(LayerCheck, IncludeRule, ::testing::ValuesIn(kIncludes),
                         [](const ::testing::TestParamInfo<IncludeCase>& info) { return std::string(info.param.name); });

TEST_F(LayerCheckTest, EveryOffendingLineIsReportedWithItsNumber) {
    Write("engine/data/a.cpp", "#include \"engine/core/x.h\"\n  #  include \"engine/render/y.h\"\n// #include \"engine/audio/z.h\"\n");
    EXPECT_EQ(Problems(), (std::vector<std::string>{"engine/data/a.cpp:2: \"engine/render/y.h\": data does not build on render"}));
}

TEST_F(LayerCheckTest, TheDocsMustShowTheGraphAsItIs) {
    const layercheck::Graph g = layercheck::ReadGraph(dir.path());
    const std::string graph = layercheck::Describe(g);
    // Counting the longest way down gives app 5, game 4, audio and render 3, data 2, core 1 and
    // math 0, which sets the order; audio precedes render by name. Dependencies are sorted too:
    // render shows core first although its DEPS begin with data.
    EXPECT_EQ(graph,
              "```\n"
              "app/            -> game/, engine/*\n"
              "game/           -> engine/*\n"
              "engine/audio    -> data\n"
              "engine/render   -> core, data\n"
              "engine/data     -> core\n"
              "engine/core     -> math\n"
              "engine/math     -> (nothing of ours)\n"
              "```\n");
    Write("docs/architecture.md", "# A\n");
    EXPECT_EQ(layercheck::CheckDocs(dir.path(), g).size(), 1u) << "no markers";
    // The graph text ends with a newline, so the end marker starts a line of its own, as the
    // comparison needs.
    Write("docs/architecture.md", std::string("# A\n") + layercheck::kDocsBegin + "\n" + graph + layercheck::kDocsEnd + "\n");
    EXPECT_TRUE(layercheck::CheckDocs(dir.path(), g).empty());
    // A new dependency makes the shown graph stale.
    Write("engine/CMakeLists.txt", std::string(kModules) + "crosswire_module(crosswire_ui ui DEPS crosswire_core)\n");
    // The graph is read again from the changed build file, while the document still shows the old
    // one.
    const auto stale = layercheck::CheckDocs(dir.path(), layercheck::ReadGraph(dir.path()));
    ASSERT_EQ(stale.size(), 1u);
    // The message carries the whole expected graph. "engine/ui" has 9 characters, so 7 spaces fill
    // it up to 16.
    EXPECT_NE(stale[0].message.find("engine/ui       -> core"), std::string::npos) << stale[0].message;
}

}  // namespace
