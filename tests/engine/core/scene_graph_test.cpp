/*
 * Tests game objects, components and transforms: lookup by type, search up and down the tree,
 * transform maths, reparenting, copying and destruction. The small types at the top give lookups a
 * base, a subclass, an interface and an unrelated component to tell apart. Tests build trees with
 * Make, act on them, then check pointers, positions or the order of hooks written to the fixture's
 * journal. None of the types defined here has a field table, so copying them rests on the C++ type
 * being copyable, plus a remap hook where a component holds references.
 */
#include "engine/core/engine.h"
#include "engine/core/instantiate.h"
#include "engine/core/transform.h"
#include "tests/support/engine_fixture.h"

using engine::Component;
using engine::GameObject;
using engine::Quat;
using engine::Ref;
using engine::Vec3;
using testing_support::EngineFixture;

namespace {

// Stands outside the Component hierarchy, so a lookup by this type has to cross from a component
// to a sibling base of the same object.
struct IUseable {
    virtual ~IUseable() = default;
    virtual int Use() = 0;
};

class Base : public Component {
public:
    int value = 1;
};

// Answers to four lookups at once: Derived, Base, Component and IUseable.
class Derived : public Base, public IUseable {
public:
    int Use() override { return 7; }
};

class Other : public Component {};

// Copies only through a registry field table, which this layer does not have.
class Uncopyable : public Component {
public:
    // Declaring the copy constructor, even as deleted, removes the implicit default one, and
    // AddComponent without arguments needs it.
    Uncopyable() = default;
    Uncopyable(const Uncopyable&) = delete;
};

// A component that points at another component, to see copies remap it.
class Pointer : public Component {
public:
    Ref<Component> target;
    Ref<GameObject> object;
};

// Compares with a tolerance because rotations leave rounding errors that exact equality would
// reject.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class SceneGraphTest : public EngineFixture {};

TEST_F(SceneGraphTest, GetComponentFindsSubclassesAndInterfaces) {
    GameObject* o = Make("A");
    // Added before Derived, so a lookup that took the first component whatever its type would fail
    // here.
    o->AddComponent<Other>();
    auto* d = o->AddComponent<Derived>();
    EXPECT_EQ(o->GetComponent<Base>(), d);
    // The two pointer types differ, so d is converted to its IUseable part before the addresses
    // are compared.
    EXPECT_EQ(o->GetComponent<IUseable>(), d);
    EXPECT_EQ(o->GetComponent<IUseable>()->Use(), 7);
    EXPECT_EQ(o->GetComponents<Component>().size(), 3u);  // transform, other, derived
    // A reference made from the interface pointer still follows the life of the component behind
    // it, and reads false once the object is destroyed.
    Ref<IUseable> ref(o->GetComponent<IUseable>());
    EXPECT_TRUE(ref);
    engine->DestroyImmediate(o);
    EXPECT_FALSE(ref);
}

TEST_F(SceneGraphTest, LookUpsInChildrenAndParents) {
    GameObject* root = Make("Root");
    GameObject* a = Make("A", root);
    GameObject* b = Make("B", a);
    // The tree is Root with children A and Hidden, and B under A; the last argument makes Hidden
    // inactive.
    GameObject* hidden = Make("Hidden", root, false);
    auto* deep = b->AddComponent<Other>();
    auto* off = hidden->AddComponent<Base>();
    auto* top = root->AddComponent<Base>();
    EXPECT_EQ(root->GetComponentInChildren<Other>(), deep);
    EXPECT_EQ(root->GetComponentInChildren<Base>(), top) << "the object itself comes first";
    // The only active Base sits on Root, above A, so null shows that the search goes down and not
    // up.
    EXPECT_EQ(a->GetComponentInChildren<Base>(), nullptr);
    EXPECT_EQ(hidden->GetComponentInChildren<Base>(), nullptr) << "inactive objects only when asked";
    EXPECT_EQ(hidden->GetComponentInChildren<Base>(true), off);
    // Neither B nor A has a Base, so the search climbs two levels to reach Root's.
    EXPECT_EQ(b->GetComponentInParent<Base>(), top);
    // The path is relative to the searched transform, so it starts at the child's name and not at
    // Root.
    EXPECT_EQ(root->transform()->Find("A/B"), b->transform());
    EXPECT_EQ(root->transform()->Find("A/C"), nullptr);
}

TEST_F(SceneGraphTest, FindsSkipInactiveObjectsAndKeepCreationOrder) {
    GameObject* a = Make("A");
    GameObject* b = Make("B");
    GameObject* c = Make("C", nullptr, false);
    a->tag = "Player";
    // C carries the same tag but is inactive; once A is switched off too, two tagged objects exist
    // and neither may be found.
    c->tag = "Player";
    auto* first = b->AddComponent<Other>();
    a->AddComponent<Base>();
    c->AddComponent<Other>();
    EXPECT_EQ(GameObject::FindWithTag("Player"), a);
    a->SetActive(false);
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
    EXPECT_EQ(engine::FindObjectOfType<Other>(), first);
    // C also has an Other, so a count of 2 would mean that inactive objects are included.
    EXPECT_EQ(engine::FindObjectsOfType<Other>().size(), 1u);
}

TEST_F(SceneGraphTest, TransformsComposeThroughParents) {
    GameObject* p = Make("P");
    GameObject* c = Make("C", p);
    p->transform()->set_position({1, 2, 3});
    p->transform()->set_rotation(Quat::Euler(0, 90, 0));
    p->transform()->set_localScale({2, 2, 2});
    // The offset (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved by (1, 2, 3),
    // which gives (3, 2, 3).
    c->transform()->set_localPosition({0, 0, 1});
    // Forward of a parent turned 90 degrees about up is right; scale doubles the offset.
    ExpectNear(c->transform()->position(), {3, 2, 3});
    ExpectNear(c->transform()->forward(), Vec3::right());
    // Runs the same steps backwards: (3, 2, 3) less (1, 2, 3) is (2, 0, 0), turned back it is (0,
    // 0, 2), and halved it is (0, 0, 1).
    ExpectNear(p->transform()->InverseTransformPoint(c->transform()->position()), {0, 0, 1});
    // With true the world pose is kept, so the local scale must take over the factor 2 that came
    // from the parent.
    c->transform()->SetParent(nullptr, true);
    ExpectNear(c->transform()->position(), {3, 2, 3});
    ExpectNear(c->transform()->localScale(), {2, 2, 2});
}

TEST_F(SceneGraphTest, SetParentRefusesCycles) {
    ExpectError("cannot parent 'P' under its own descendant 'C'");
    GameObject* p = Make("P");
    GameObject* c = Make("C", p);
    // C is already below P, so accepting this would close a loop that no walk to the root could
    // leave; P stays a root instead.
    p->transform()->SetParent(c->transform());
    EXPECT_EQ(p->transform()->parent(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "descendant"));
}

TEST_F(SceneGraphTest, LookAtPointsForwardAtTarget) {
    GameObject* o = Make("A");
    o->transform()->set_position({0, 0, 0});
    o->transform()->LookAt(Vec3{10, 0, 0});
    ExpectNear(o->transform()->forward(), Vec3::right());
    // The target equals the object's own position, so the direction has length zero and defines no
    // rotation.
    o->transform()->LookAt(Vec3{0, 0, 0});  // degenerate: keeps its rotation
    ExpectNear(o->transform()->forward(), Vec3::right());
}

TEST_F(SceneGraphTest, CopyRemapsInnerReferencesAndKeepsOuterOnes) {
    GameObject* outside = Make("Outside");
    GameObject* tmpl = Make("Template");
    GameObject* child = Make("Child", tmpl);
    auto* inner = child->AddComponent<Other>();
    auto* ptr = tmpl->AddComponent<Pointer>();
    ptr->target = inner;
    ptr->object = outside;
    // The hook sits on the shared type record, not on one object, so it applies to every Pointer
    // copied until it is reset below. Remap gives the copied counterpart of something inside the
    // template and hands back anything outside it unchanged.
    engine::TypeOf<Pointer>().remap = [](Component& c, const engine::CopyMap& map) {
        auto& p = static_cast<Pointer&>(c);
        p.target = map.Remap(p.target.get());
        p.object = map.Remap(p.object.get());
    };
    GameObject* copy = engine::Instantiate(*tmpl, Vec3{5, 0, 0}, Quat::identity());
    auto* copied = copy->GetComponent<Pointer>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->target.get(), copy->transform()->Find("Child")->gameObject()->GetComponent<Other>());
    EXPECT_NE(copied->target.get(), inner);
    EXPECT_EQ(copied->object.get(), outside);
    ExpectNear(copy->transform()->position(), {5, 0, 0});
    // The type record outlives this test, so the hook is taken off again.
    engine::TypeOf<Pointer>().remap = nullptr;
}

TEST_F(SceneGraphTest, CopyOfInactiveTemplateStaysInactiveUntilActivated) {
    GameObject* tmpl = Make("Template", nullptr, false);
    tmpl->AddComponent<testing_support::LifecycleRecorder>(&journal, "T");
    GameObject* copy = engine::Instantiate(*tmpl);
    auto* rec = copy->GetComponent<testing_support::LifecycleRecorder>();
    // Relabelled while still inactive, so the entries below can only come from the copy; the
    // template would write "T".
    rec->label = "Copy";
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(journal.empty());
    copy->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"Copy.Create", "Copy.Activate"}));
}

// Without a field table a type that refuses copies is left out loudly, never copied blank.
TEST_F(SceneGraphTest, CopyLeavesOutAndReportsAComponentThatCannotBeCopied) {
    GameObject* tmpl = Make("Template", nullptr, false);
    tmpl->AddComponent<Uncopyable>();
    tmpl->AddComponent<Other>();
    ExpectError("cannot be copied");
    GameObject* copy = engine::Instantiate(*tmpl);
    EXPECT_EQ(copy->GetComponent<Uncopyable>(), nullptr);
    EXPECT_NE(copy->GetComponent<Other>(), nullptr);
}

TEST_F(SceneGraphTest, CopyOfActiveTemplateIsCreatedDepthFirstBeforeReturning) {
    GameObject* tmpl = Make("T", nullptr, false);
    GameObject* a = Make("A", tmpl);
    // Recorders are added in the order B, C, A, T, which differs from the expected order, so the
    // journal can only match if hooks follow the tree.
    Make("B", a)->AddComponent<testing_support::LifecycleRecorder>(&journal, "B");
    Make("C", tmpl)->AddComponent<testing_support::LifecycleRecorder>(&journal, "C");
    a->AddComponent<testing_support::LifecycleRecorder>(&journal, "A");
    tmpl->AddComponent<testing_support::LifecycleRecorder>(&journal, "T");
    tmpl->SetActive(true);
    // Drops the template's own entries from its activation and leaves only what the copy writes.
    journal.clear();
    engine::Instantiate(*tmpl);
    EXPECT_EQ(journal, (std::vector<std::string>{"T.Create", "T.Activate", "A.Create", "A.Activate", "B.Create",
                                                 "B.Activate", "C.Create", "C.Activate"}));
}

TEST_F(SceneGraphTest, DestroyedObjectsLeaveTheObjectListAtEndOfFrame) {
    GameObject* a = Make("A");
    Make("B");
    // Destroy only schedules the removal, unlike DestroyImmediate; Step ends the frame and carries
    // it out.
    engine->Destroy(a);
    EXPECT_EQ(engine->objects().size(), 2u) << "findable until the end of the frame";
    Step();
    EXPECT_EQ(engine->objects().size(), 1u);
}

}  // namespace
