/*
 * Tests how scene JSON becomes live objects and how those are saved and copied. Most tests parse a
 * scene, build it and follow the returned roots, which come in file order, to check fields,
 * references and the hooks recorded in the journal. The broken files go through the path-based
 * load instead, so that the error can be checked for the file's name. The last tests copy built
 * objects and prefabs, where references must lead into the copy and not back to its template.
 */
#include "engine/data/scene_file.h"
#include "engine/data/json.h"

#include "engine/core/instantiate.h"
#include "engine/data/registry.h"
#include "tests/engine/data/data_test_types.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

using engine::GameObject;
using engine::Json;
using namespace datatest;

// Base of all tests here, the parameterised ones for broken files included.
class SceneFileTest : public testing_support::EngineFixture {
protected:
    // The journal and Stats::total belong to the process, so what an earlier test left in them has
    // to go before this one counts.
    SceneFileTest() {
        engine::Assets::SetRoots({Fixtures()});
        Journal().clear();
        Stats::total = 0;
    }
    // Takes a file name with its extension, below the fixtures, unlike asset names such as
    // "Prefabs/Cart". The parsed JSON is handed back as it is, so a test can compare it with a
    // saved scene.
    static Json Read(const std::string& name) {
        std::ifstream in(Fixtures() / name);
        return Json::parse(in);
    }
    // Children are counted from 0 in the order the file lists them.
    static GameObject* Child(GameObject* o, int i) { return o->transform()->GetChild(i)->gameObject(); }
};

// Goes from file to objects and back. The expectations in between matter because a field that was
// misread and written back the same way would still pass the final comparison.
TEST_F(SceneFileTest, FixtureLoadsWithEveryKindOfFieldAndSavesBackEqual) {
    const Json original = Read("roundtrip.json");
    std::vector<GameObject*> roots = engine::SceneFile::Build(original, "roundtrip.json");
    ASSERT_EQ(roots.size(), 2u);
    GameObject* garage = roots[0];
    auto* v = garage->GetComponent<Vehicle>();
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->speed, 12.5f);
    EXPECT_EQ(v->mode, Mode::Chase);
    EXPECT_FLOAT_EQ(v->heading(), 15);
    ASSERT_EQ(v->wheels.size(), 2u);
    // The reference must lead to the very transform in the built hierarchy, so pointers are
    // compared, not values.
    EXPECT_EQ(v->wheels[1].pivot.get(), Child(garage, 1)->transform());
    EXPECT_TRUE(v->wheels[0].steer);
    // Points at the second root, which is built after the garage that holds the list. References
    // can therefore be resolved only once all the objects exist.
    EXPECT_EQ(v->passengers[2].get(), roots[1]);
    // An empty reference keeps its place in the list; otherwise the passenger at index 2 would
    // have moved to 1.
    EXPECT_FALSE(v->passengers[1]);
    EXPECT_EQ(v->receiver->label, "front");
    ASSERT_NE(v->note, nullptr);
    EXPECT_EQ(v->note->text, "hello there\n");
    auto* truck = garage->GetComponents<Vehicle>()[1];
    EXPECT_FALSE(truck->enabled());
    EXPECT_EQ(truck->mode, Mode::Flee);
    EXPECT_EQ(garage->layer(), 3);
    EXPECT_FALSE(Child(garage, 0)->activeSelf());

    // Compares whole documents, so a field that is lost, added or changed on the way fails here
    // even if no line above looks at it.
    EXPECT_EQ(engine::SceneFile::Save(roots), original) << engine::SceneFile::Save(roots).dump(2);
}

// Each component is created and activated before the next one, a parent's components come before
// its children, and a whole subtree comes before the next root. "Off" is inactive and so leaves no
// entry at all.
TEST_F(SceneFileTest, LoadingCreatesAndActivatesDepthFirstInFileOrder) {
    const Json scene = Json::parse(R"({"objects": [
        {"name": "R", "components": [{"type": "Tracer", "label": "r1"}, {"type": "Tracer", "label": "r2"}],
         "children": [{"name": "K", "components": [{"type": "Tracer", "label": "k"}]},
                      {"name": "Off", "active": false, "components": [{"type": "Tracer", "label": "off"}]}]},
        {"name": "S", "components": [{"type": "Tracer", "label": "s"}]}]})");
    engine::SceneFile::Build(scene, "order.json");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r1.Create", "r1.Activate", "r2.Create", "r2.Activate", "k.Create",
                                                   "k.Activate", "s.Create", "s.Activate"}));
}

// The Tracer has both keys: "$id" labels it for references within the file, while "id" is plain
// data and must arrive as "Use". The holder names the button in two ways, "#use" and {"$id":
// "use"}, and both must give the same object.
TEST_F(SceneFileTest, AFieldNamedIdIsAFieldAndFileIdsUseTheirOwnKey) {
    const Json scene = Json::parse(R"({"objects": [
        {"name": "Button", "$id": "use", "components": [{"type": "Tracer", "$id": "tracer", "id": "Use", "label": "b"}]},
        {"name": "Holder", "components": [{"type": "Vehicle", "receiver": null, "passengers": ["#use"],
                                           "target": {"$id": "use"}}]}]})");
    const std::vector<engine::GameObject*> roots = engine::SceneFile::Build(scene, "ids.json");
    auto* tracer = roots[0]->GetComponent<Tracer>();
    ASSERT_NE(tracer, nullptr);
    EXPECT_EQ(tracer->id, "Use");
    auto* v = roots[1]->GetComponent<Vehicle>();
    EXPECT_EQ(v->passengers[0].get(), roots[0]);
    EXPECT_EQ(v->target.get(), roots[0]);
}

// One broken scene and the parts its error must contain. The label becomes both the file's name
// and the test's name. Where the text does not even parse there is no object or field to name, and
// "-" stands for both.
struct BadFile {
    const char* label;
    const char* text;
    const char* object;
    const char* field;
    const char* why;
};

// Inherits the content roots from SceneFileTest, so the case of the missing asset searches the
// real fixtures and fails for the absent note, not for want of a root.
class BadFiles : public SceneFileTest, public ::testing::WithParamInterface<BadFile> {};

// Writes the text to a real file, because the error has to contain its path as well as the object,
// the field and the reason.
TEST_P(BadFiles, NameFileObjectAndField) {
    const BadFile& c = GetParam();
    const std::string path = ::testing::TempDir() + "bad_" + c.label + ".json";
    {
        // The inner block closes the stream, so that the text is on disk before the load reads it.
        std::ofstream out(path);
        out << c.text;
    }
    try {
        engine::SceneFile::Load(path);
        FAIL() << "loaded a broken file";
    } catch (const engine::Error& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find(path), std::string::npos) << m;
        // The quotes are part of the search and make it exact: a report on '/Root' does not pass
        // for '/Root/Kid', nor 'Vehicle.onHorn[0]' for 'Vehicle.onHorn'.
        EXPECT_NE(m.find(std::string("object '") + c.object + "'"), std::string::npos) << m;
        EXPECT_NE(m.find(std::string("field '") + c.field + "'"), std::string::npos) << m;
        EXPECT_NE(m.find(c.why), std::string::npos) << m;
    }
    std::remove(path.c_str());
    // Nothing of a broken file is left in the scene.
    EXPECT_TRUE(engine->objects().empty() || engine->objects().size() == 1);
    // The text of every case has an object called Root, so this name gives away a leftover.
    for (GameObject* o : engine->objects()) EXPECT_NE(o->name, "Root");
}

// Joins string literals at compile time, so the argument must itself be a literal. The component
// lands at index 0 of Kid, which is why the cases expect the object '/Root/Kid' and, for an
// unknown type, the field 'components[0]'.
#define ROOT_WITH(COMPONENT) \
    R"({"objects": [{"name": "Root", "children": [{"name": "Kid", "components": [)" COMPONENT R"(]}]}]})"

// Cases with lists place a good entry before the bad one, so the index in the error is tested too:
// "/Root" resolves, "#ghost" does not, and passengers[1] must be named. In the listener_argument
// case onHorn carries no value, so "raised" has nothing to hand to SetFloat.
INSTANTIATE_TEST_SUITE_P(
    SceneFile, BadFiles,
    ::testing::Values(
        BadFile{"malformed", R"({"objects": [{"name": "Root",}]})", "-", "-", "malformed JSON"},
        BadFile{"unknown_type", ROOT_WITH(R"({"type": "Hovercraft"})"), "/Root/Kid", "components[0]", "Hovercraft"},
        BadFile{"unknown_field", ROOT_WITH(R"({"type": "Vehicle", "sped": 3})"), "/Root/Kid", "Vehicle.sped", "unknown field"},
        BadFile{"wrong_type", ROOT_WITH(R"({"type": "Vehicle", "speed": "fast"})"), "/Root/Kid", "Vehicle.speed", "expected a number"},
        BadFile{"record_wrong_type", ROOT_WITH(R"({"type": "Vehicle", "wheels": [{}, {"radius": true}]})"), "/Root/Kid",
                "Vehicle.wheels[1].radius", "expected a number"},
        BadFile{"bad_enum", ROOT_WITH(R"({"type": "Vehicle", "mode": "Asleep"})"), "/Root/Kid", "Vehicle.mode", "Asleep"},
        BadFile{"dangling", ROOT_WITH(R"({"type": "Vehicle", "target": "/Root/Nobody"})"), "/Root/Kid", "Vehicle.target",
                "dangling"},
        BadFile{"dangling_in_array", ROOT_WITH(R"({"type": "Vehicle", "passengers": ["/Root", "#ghost"]})"), "/Root/Kid",
                "Vehicle.passengers[1]", "dangling"},
        BadFile{"wrong_ref_kind", ROOT_WITH(R"({"type": "Vehicle", "receiver": "/Root"})"), "/Root/Kid", "Vehicle.receiver",
                "Receiver"},
        BadFile{"missing_entry", ROOT_WITH(R"({"type": "Vehicle", "onHorn": [{"target": "/Root", "component": "Receiver", "call": "Fly"}]})"),
                "/Root/Kid", "Vehicle.onHorn[0]", "Fly"},
        BadFile{"append_beside_another_key", ROOT_WITH(R"({"type": "Vehicle", "onHorn": {"append": [], "replace": []}})"),
                "/Root/Kid", "Vehicle.onHorn", "{\"append\": [listeners]}"},
        BadFile{"append_not_a_list", ROOT_WITH(R"({"type": "Vehicle", "onHorn": {"append": 3}})"), "/Root/Kid",
                "Vehicle.onHorn", "a list of listeners"},
        BadFile{"listener_argument", ROOT_WITH(R"({"type": "Vehicle", "onHorn": [{"target": "/Root", "component": "Receiver", "call": "SetFloat", "raised": true}]})"),
                "/Root/Kid", "Vehicle.onHorn[0]", "SetFloat"},
        BadFile{"missing_asset", ROOT_WITH(R"({"type": "Vehicle", "note": "Notes/absent"})"), "/Root/Kid", "Vehicle.note", "Notes/absent"}),
    [](const auto& info) { return std::string(info.param.label); });

// Every kind of reference appears twice, once to the seat inside the template and once to an
// object outside it: single, in records, in lists and as listener targets. The third listener also
// carries an object as its argument, which must be remapped like the rest.
TEST_F(SceneFileTest, CopiesRemapInnerReferencesAndKeepOuterOnes) {
    const Json scene = Json::parse(R"({"objects": [
        {"name": "Outside", "components": [{"type": "Receiver", "label": "outside"}]},
        {"name": "Tmpl", "components": [{"type": "Vehicle",
            "receiver": "/Tmpl/Seat", "target": "/Outside",
            "wheels": [{"pivot": "/Tmpl/Seat"}, {"pivot": "/Outside"}],
            "passengers": ["/Tmpl/Seat", "/Outside"],
            "onHorn": [{"target": "/Tmpl/Seat", "component": "Receiver", "call": "Ping"},
                       {"target": "/Outside", "component": "Receiver", "call": "Ping"},
                       {"target": "/Tmpl/Seat", "component": "Receiver", "call": "Point", "value": "/Tmpl/Seat"}]}],
         "children": [{"name": "Seat", "components": [{"type": "Receiver", "label": "seat"}]}]}]})");
    auto roots = engine::SceneFile::Build(scene, "copy.json");
    GameObject* outside = roots[0];
    GameObject* tmpl = roots[1];
    auto* original = tmpl->GetComponent<Vehicle>();
    // Differs from the constructor's 7, so a copy that took over the live value would show 99.
    original->runtimeCounter = 99;
    // Added after loading and found in no file, so the copy can only get it from the live object.
    tmpl->AddComponent<Tracer>()->label = "added";

    GameObject* copy = engine::Instantiate(*tmpl, engine::Vec3{1, 0, 0}, engine::Quat::identity());
    GameObject* seat = Child(copy, 0);
    auto* v = copy->GetComponent<Vehicle>();
    // Guards the checks below: they would mean nothing if the copy shared the original's
    // component.
    ASSERT_NE(v, original);
    EXPECT_EQ(v->receiver.get(), seat->GetComponent<Receiver>());
    EXPECT_EQ(v->target.get(), outside);
    EXPECT_EQ(v->wheels[0].pivot.get(), seat->transform());
    EXPECT_EQ(v->wheels[1].pivot.get(), outside->transform());
    EXPECT_EQ(v->passengers[0].get(), seat);
    EXPECT_EQ(v->passengers[1].get(), outside);
    EXPECT_EQ(v->runtimeCounter, 7) << "a field that is not serialised takes its constructor value";
    ASSERT_NE(copy->GetComponent<Tracer>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Tracer>()->label, "added");

    Journal().clear();
    v->onHorn();
    // Three listeners run but only two entries appear, because Point does not write to the
    // journal; lastObject shows its call.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"seat.Ping", "outside.Ping"}));
    EXPECT_EQ(seat->GetComponent<Receiver>()->lastObject, seat);
    // A listener still bound to the template's seat would have counted a hit here.
    EXPECT_EQ(Child(tmpl, 0)->GetComponent<Receiver>()->hits, 0);
}

// The copy inherits the inactive state, so none of its hooks may run yet. Changing the label
// before activation proves that Create really waits: had it run during the copy, the entry would
// read "t.Create".
TEST_F(SceneFileTest, CopyOfInactiveTemplateWaitsForActivation) {
    const Json scene = Json::parse(R"({"objects": [{"name": "T", "active": false, "components": [{"type": "Tracer", "label": "t"}]}]})");
    auto roots = engine::SceneFile::Build(scene, "inactive.json");
    GameObject* copy = engine::Instantiate(*roots[0]);
    EXPECT_TRUE(Journal().empty());
    copy->GetComponent<Tracer>()->label = "copy";
    copy->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"copy.Create", "copy.Activate"}));
}

// Covers an instance placed by a scene file, then the ways to override a signal, then a prefab
// copied from code.
TEST_F(SceneFileTest, PrefabInstancesTakeOverridesAndPrefabCopiesAreLive) {
    const Json scene = Read("Scenes/Second.json");
    auto roots = engine::SceneFile::Build(scene, "Second.json");
    GameObject* parked = roots[1];
    EXPECT_EQ(parked->name, "Parked");
    EXPECT_EQ(parked->transform()->position().x, 5);
    auto* v = parked->GetComponent<Vehicle>();
    EXPECT_FLOAT_EQ(v->speed, 3);
    // An override may point out of the prefab into the surrounding scene.
    EXPECT_EQ(v->target.get(), roots[0]);
    EXPECT_EQ(v->receiver->label, "driver");
    // The receiver must be the instance's own child, not the one in the shared template.
    EXPECT_EQ(v->receiver->gameObject()->transform()->parent(), parked->transform());

    // A listed signal replaces the template's listeners; an appended one keeps them and adds its own after them.
    struct Case {
        const char* onHorn;
        // The template's own listener pings the seat once. Replacing the list gives {0, 1};
        // appending two equal listeners gives {1, 2}, so duplicates are kept; appending nothing
        // leaves {1, 0}.
        std::vector<int> hits;  // the seat's, then C's
    } const cases[] = {
        {R"([{"target": "/C", "component": "Receiver", "call": "Ping"}])", {0, 1}},
        {R"({"append": [{"target": "/C", "component": "Receiver", "call": "Ping"}, {"target": "/C", "component": "Receiver", "call": "Ping"}]})", {1, 2}},
        {R"({"append": []})", {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onHorn);
        // The text after the signal closes Vehicle, overrides, the instance, the list of objects
        // and the document, in that order.
        const Json wired = Json::parse(std::string(R"({"objects": [{"name": "C", "components": [{"type": "Receiver"}]},
            {"prefab": "Prefabs/Cart", "name": "Horned", "overrides": {"Vehicle": {"onHorn": )") + c.onHorn + "}}}]}");
        auto built = engine::SceneFile::Build(wired, "Horned.json");
        built[1]->GetComponent<Vehicle>()->onHorn();
        auto* seat = built[1]->transform()->GetChild(0)->gameObject()->GetComponent<Receiver>();
        EXPECT_EQ((std::vector<int>{seat->hits, built[0]->GetComponent<Receiver>()->hits}), c.hits);
        // Destroys both roots at once, so each case starts without the objects of the one before.
        for (GameObject* o : built) engine::DestroyImmediate(o);
    }

    auto prefab = engine::Assets::Load<engine::Prefab>("Prefabs/Cart");
    // Drops what the scenes built above have logged, so the next check sees the copy alone.
    Journal().clear();
    GameObject* cart = engine::Instantiate(*prefab, engine::Vec3{0, 0, 9}, engine::Quat::identity());
    // Exactly one pair of entries: the copy comes to life at once, and its template adds none of
    // its own.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"seat.Create", "seat.Activate"}));
    EXPECT_EQ(cart->GetComponent<Vehicle>()->receiver->gameObject()->transform()->parent(), cart->transform());
    EXPECT_EQ(cart->GetComponent<Vehicle>()->receiver->label, "seat");
}

}  // namespace
