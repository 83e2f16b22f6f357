// The fuzz targets' harness: what counts as a finding, that one input leaves nothing for the
// next, that every target reaches its loader with the content's own files, and the dictionary.
#include "fuzz/dictionary.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/sandbox.h"
#include "fuzz/seed_files.h"

#include "engine/core/error.h"
#include "engine/core/transform.h"
#include "engine/data/asset.h"
#include "engine/data/scene_file.h"
#include "engine/platform/content_path.h"
#include "engine/platform/preference_store.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

namespace {

using crosswire_fuzz::FuzzTarget;
using crosswire_fuzz::Outcome;
using crosswire_fuzz::Sandbox;

// front() needs at least one default root. Seeds and dictionary words are both read from the first
// one.
std::filesystem::path Content() { return engine::ContentPath::DefaultRoots().front(); }

// Views the string's memory as bytes without a copy, so the text must live until RunInput returns.
// An empty string is a valid input of size zero.
Outcome RunOnce(const FuzzTarget& target, std::string_view bytes) {
    return crosswire_fuzz::RunInput(target, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// The parameter is a plain function pointer, so only a lambda without captures fits, and a probe
// reaches its state through the Sandbox or through globals. The last member is null: a probe can
// be run but not asked for seeds.
FuzzTarget Probe(void (*load)(Sandbox&, std::span<const uint8_t>)) { return {"probe", load, nullptr}; }

TEST(FuzzHarness, AnEngineErrorIsAnAnswerAndAnythingElseIsAFinding) {
    // In this style the child process of a death test runs the test binary anew instead of going
    // on from a fork, so it does not depend on threads that the parent has started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EQ(RunOnce(Probe([](Sandbox&, std::span<const uint8_t>) {}), ""), Outcome::Loaded);
    EXPECT_EQ(RunOnce(Probe([](Sandbox&, std::span<const uint8_t>) { throw engine::Error("broken on purpose"); }), ""),
              Outcome::Refused);
    struct Case {
        void (*load)(Sandbox&, std::span<const uint8_t>);
        const char* message;
    };
    const Case findings[] = {
        {[](Sandbox&, std::span<const uint8_t>) { throw std::out_of_range("key 'x' not found"); },
         "target 'probe': an exception that is not engine::Error escaped the loader: std::out_of_range: key 'x' not found"},
        {[](Sandbox&, std::span<const uint8_t>) { throw crosswire_fuzz::Finding("a promise was broken"); },
         "target 'probe': a promise was broken"},
        {[](Sandbox&, std::span<const uint8_t>) { throw 7; }, "target 'probe': an exception of an unknown type escaped"},
    };
    // The statement runs in a child process, so the abort never reaches this one. The message is
    // matched as a regular expression within the child's stderr, so brackets or dots in a new
    // message would need escaping.
    for (const Case& c : findings) EXPECT_DEATH(RunOnce(Probe(c.load), ""), c.message);
}

TEST(FuzzHarness, AnInputLeavesNothingForTheNext) {
    // Leaves four kinds of trace: a file, a cached asset, an object and a preference. The load
    // must succeed here, or finding no asset at the end would prove nothing about the cache.
    const FuzzTarget messy = Probe([](Sandbox& s, std::span<const uint8_t>) {
        s.Write("Left.txt", "left behind");
        ASSERT_NE(engine::Assets::Load<engine::TextAsset>("Left"), nullptr);
        s.engine().CreateObject("Left");
        engine::PreferenceStore::Main().SetInt("left", 1);
    });
    // Nothing in this test resets the sandbox itself, so the checks below hold only if RunInput
    // clears up after or around the input.
    ASSERT_EQ(RunOnce(messy, ""), Outcome::Loaded);
    Sandbox& s = Sandbox::Get();
    size_t objects = 0;
    // The comma counts the object first and then returns false. Zero is expected, so a single
    // visit is enough to fail.
    s.engine().ForEachObject([&](engine::GameObject*) { return ++objects, false; });
    EXPECT_EQ(objects, 0u);
    EXPECT_FALSE(engine::PreferenceStore::Main().HasKey("left"));
    EXPECT_FALSE(std::filesystem::exists(s.root() / "Left.txt"));
    // Neither the file nor a cached copy of it answers.
    EXPECT_EQ(engine::Assets::Load<engine::TextAsset>("Left"), nullptr);
}

TEST(FuzzHarness, AFailedLoadMayLeaveOnlyPrefabTemplates) {
    struct Case {
        const char* label;
        bool underTemplates;
        bool finding;
    };
    const Case cases[] = {{"nothing", false, false}, {"a template", true, false}, {"a stray object", false, true}};
    for (const Case& c : cases) {
        engine::Engine& e = Sandbox::Get().engine();
        // The label is compared as std::string because comparing two char pointers would compare
        // addresses, not text.
        if (c.label != std::string("nothing")) {
            engine::GameObject* o = e.CreateObject("Made");
            // The parent is the one difference between the second and third case. Both objects are
            // named 'Made', so the verdict has to come from where the object hangs, not from its
            // name.
            if (c.underTemplates) o->transform()->SetParent(engine::SceneFile::TemplateHolder()->transform(), false);
        }
        bool found = false;
        try {
            // Called directly rather than through RunInput, so a Finding arrives here as an
            // ordinary exception and can be caught instead of ending the process.
            Sandbox::Get().ExpectOnlyTemplatesLeft("scene");
        } catch (const crosswire_fuzz::Finding& f) {
            found = true;
            EXPECT_STREQ(f.what(), "a failed scene load left the object 'Made' behind") << c.label;
        }
        EXPECT_EQ(found, c.finding) << c.label;
        // The sandbox is shared, so without this the object 'Made' would still be there for the
        // next case and the next test.
        Sandbox::Get().Reset();
    }
}

class EveryTarget : public ::testing::TestWithParam<std::string> {};

// A target that refused every real file would fuzz nothing but its own refusal.
TEST_P(EveryTarget, ReachesItsLoaderWithTheContentsOwnFiles) {
    // The test parameter is only a name. An unknown one gives null, and the assertion stops the
    // test before the pointer is used.
    const FuzzTarget* target = crosswire_fuzz::FindTarget(GetParam());
    ASSERT_NE(target, nullptr);
    // The controllers' events call into the game's components, which the bare animated object
    // of the target does not have.
    if (GetParam() == "animator") testing_support::ExpectError("has an entry point");
    std::set<std::string> names;
    bool loaded = false;
    target->seeds(Content(), [&](const std::string& name, std::string_view bytes) {
        // insert reports false in second when the name was already there, so a repeated name fails
        // the test while its bytes are still run.
        EXPECT_TRUE(names.insert(name).second) << "two seeds named " << name;
        EXPECT_LE(bytes.size(), crosswire_fuzz::kMaxInputBytes) << name;
        // RunOnce stands left of the || on purpose. The other way round, the first seed to load
        // would short-circuit the rest and they would never be run.
        loaded = RunOnce(*target, bytes) == Outcome::Loaded || loaded;
    });
    // Tells a target without seeds apart from one whose seeds are all refused, which the next
    // check reports.
    EXPECT_FALSE(names.empty());
    EXPECT_TRUE(loaded) << "no seed of " << GetParam() << " loads";
}

// Called while the parameterised tests are registered, before any test body runs, so Targets()
// must work without a sandbox or an engine set up by a test.
std::vector<std::string> TargetNames() {
    std::vector<std::string> names;
    for (const FuzzTarget& t : crosswire_fuzz::Targets()) names.emplace_back(t.name);
    return names;
}

// The target's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Targets, EveryTarget, ::testing::ValuesIn(TargetNames()),
                         [](const auto& info) { return info.param; });

TEST(FuzzDictionary, HoldsTheRegisteredNamesAndTheContentsWords) {
    const std::vector<std::string> words = crosswire_fuzz::DictionaryWords(Content());
    // The set is for lookup only: a word listed twice in the dictionary collapses into one and
    // does not fail here.
    const std::set<std::string> have(words.begin(), words.end());
    struct Case {
        const char* word;
        const char* source;
    };
    const Case cases[] = {
        {"MeshRenderer", "an engine component type"}, {"TranslateSettings", "a game data asset type"},
        {"fieldOfView", "a field"},                  {"SwitchLanguage", "an entry point"},
        {"set_gravity", "a static entry point"},     {"Image.color", "an animated property"},
        {"Enemy", "a layer name"},                   {"objects", "a key of the scene format"},
        {"Prefabs/Tank", "an asset path in content"}, {"2147483648", "a number just past int range"},
    };
    for (const Case& c : cases) EXPECT_TRUE(have.count(c.word)) << c.word << " (" << c.source << ")";
}

TEST(FuzzDictionary, LinesEscapeWhatTheFormatCannotHoldPlain) {
    // Each word is wrapped in quotes. A quote or backslash gets a backslash before it, and other
    // bytes outside printable ASCII become \x and two hex digits. The escape works by byte, not by
    // character, so the last word, one letter in UTF-8, gives two escapes.
    const std::pair<std::string, std::string> cases[] = {
        {"Tank", "\"Tank\""},
        {"a\"b\\", "\"a\\\"b\\\\\""},
        {"line\n", "\"line\\x0A\""},
        {"\xc3\xa9", "\"\\xC3\\xA9\""},
    };
    for (const auto& [word, line] : cases) EXPECT_EQ(crosswire_fuzz::DictionaryLine(word), line);
}

}  // namespace
