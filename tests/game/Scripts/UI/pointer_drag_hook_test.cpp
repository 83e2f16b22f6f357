#include "tests/game/UIInputSystem/input_fixture.h"

#include "game/Scripts/UI/pointer_drag_hook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::InputSimulator;
using engine::PointerEventData;
using engine::Vec2;
using Strings = std::vector<std::string>;

// Listens to the static actions, as the player and the tutorial checks do.
class DragSubscriber : public engine::Component {
public:
    Strings* journal = nullptr;
    // Sum of the event deltas over all drags heard, whichever hook they came from.
    Vec2 dragged;

    // The actions are static, so what is added here has to be removed in OnDeactivate; otherwise
    // they would go on calling a component that has left.
    void OnActivate() override {
        PointerDragHook::onBeginDrag.Add(this, &DragSubscriber::Begin);
        PointerDragHook::onDrag.Add(this, &DragSubscriber::Drag);
        PointerDragHook::onEndDrag.Add(this, &DragSubscriber::End);
    }
    void OnDeactivate() override {
        PointerDragHook::onBeginDrag.Remove(this, &DragSubscriber::Begin);
        PointerDragHook::onDrag.Remove(this, &DragSubscriber::Drag);
        PointerDragHook::onEndDrag.Remove(this, &DragSubscriber::End);
    }

private:
    void Begin(PointerEventData&) { journal->push_back(name() + ".Begin"); }
    void Drag(PointerEventData& e) {
        dragged += e.delta;
        journal->push_back(name() + ".Drag");
    }
    void End(PointerEventData&) { journal->push_back(name() + ".End"); }
};

class PointerDragHookTest : public input_testing::InputFixture {
protected:
    // The hooks cover x from 0 to 960 and from 960 to 1920, so the start point of a swipe decides
    // which one gets it.
    PointerDragHookTest() {
        left = MakeHook("Left", {0, 0});
        right = MakeHook("Right", {960, 0});
        // Activated in this order, which is why Player comes before Checks in the expected
        // journals.
        for (const char* n : {"Player", "Checks"}) {
            engine::GameObject* o = Make(n, nullptr, false);
            o->AddComponent<DragSubscriber>()->journal = &journal;
            o->SetActive(true);
        }
    }
    // A half-screen look area whose signals write "<name>.<phase>Event".
    PointerDragHook* MakeHook(const std::string& name, Vec2 pos) {
        engine::RectTransform* r = MakeRect(name, pos, {960, 1080});
        r->gameObject()->AddComponent<engine::UIImage>();
        auto* hook = r->gameObject()->AddComponent<PointerDragHook>();
        // The name is captured by value, since the parameter is gone by the time the signal is
        // raised.
        hook->onBeginDragEvent.AddListener([this, name](PointerEventData&) { journal.push_back(name + ".BeginEvent"); });
        hook->onDragEvent.AddListener([this, name](PointerEventData&) { journal.push_back(name + ".DragEvent"); });
        hook->onEndDragEvent.AddListener([this, name](PointerEventData&) { journal.push_back(name + ".EndEvent"); });
        return hook;
    }
    Strings Take() {
        Strings out;
        // Swapping with an empty list clears the journal, so the next Take() starts afresh.
        out.swap(journal);
        return out;
    }
    // Down at from, one move of 40 px right and 30 up (past the drag threshold), release.
    void Swipe(Vec2 from) {
        InputSimulator::PointerDown(1, from);
        Step();
        // One move passes the threshold, so it gives both the begin and a single drag event.
        InputSimulator::PointerMove(1, from + Vec2{40, 30});
        Step();
        InputSimulator::PointerUp(1, from + Vec2{40, 30});
        Step();
    }

    PointerDragHook* left = nullptr;
    PointerDragHook* right = nullptr;
};

TEST_F(PointerDragHookTest, ADragReachesEveryStaticSubscriberButOnlyItsOwnHooksSignals) {
    Swipe({300, 500});
    EXPECT_EQ(Take(), (Strings{"Player.Begin", "Checks.Begin", "Left.BeginEvent",
                               "Player.Drag", "Checks.Drag", "Left.DragEvent",
                               "Player.End", "Checks.End", "Left.EndEvent"}));
    Swipe({1500, 500});
    EXPECT_EQ(Take(), (Strings{"Player.Begin", "Checks.Begin", "Right.BeginEvent",
                               "Player.Drag", "Checks.Drag", "Right.DragEvent",
                               "Player.End", "Checks.End", "Right.EndEvent"}));
    // The subscribers read the event's movement.
    auto* player = engine::GameObject::Find("Player")->GetComponent<DragSubscriber>();
    // Two swipes of {40, 30}, one on each hook, add up to {80, 60}.
    EXPECT_EQ(player->dragged, (Vec2{80, 60}));
}

TEST_F(PointerDragHookTest, AHookWithItsImageDisabledForwardsNothing) {
    // Disabled before the press: the area takes no touch at all.
    left->image()->set_enabled(false);
    Swipe({300, 500});
    EXPECT_EQ(Take(), Strings{});

    // Disabled during the drag: the drag still comes to the hook, which drops it.
    left->image()->set_enabled(true);
    // The press and move are made with the image enabled, so the hook already owns the drag when
    // the image goes off.
    InputSimulator::PointerDown(1, {300, 500});
    InputSimulator::PointerMove(1, {340, 530});
    Step();
    EXPECT_EQ(Take().size(), 6u);  // begin and drag, each to two subscribers and the signal
    left->image()->set_enabled(false);
    // Neither this move nor the release is forwarded, so listeners that heard the begin hear no
    // end.
    InputSimulator::PointerMove(1, {380, 560});
    InputSimulator::PointerUp(1, {380, 560});
    Step();
    EXPECT_EQ(Take(), Strings{});
}

// A hook switched off (as the tutorial switches the look area off) no longer hears the finger
// lift, so it ends the drag itself: the listeners drop the last movement instead of turning by
// it for ever. Switched on again, the same finger drags on.
TEST_F(PointerDragHookTest, AHookSwitchedOffDuringADragEndsItForItsListeners) {
    InputSimulator::PointerDown(1, {300, 500});
    InputSimulator::PointerMove(1, {340, 530});
    Step();
    Take();
    left->set_enabled(false);
    EXPECT_EQ(Take(), (Strings{"Player.End", "Checks.End", "Left.EndEvent"}));
    InputSimulator::PointerMove(1, {380, 560});
    Step();
    EXPECT_EQ(Take(), Strings{});
    left->set_enabled(true);
    InputSimulator::PointerMove(1, {420, 590});
    Step();
    EXPECT_EQ(Take(), (Strings{"Player.Drag", "Checks.Drag", "Left.DragEvent"}));
    InputSimulator::PointerUp(1, {420, 590});
    Step();
    EXPECT_EQ(Take(), (Strings{"Player.End", "Checks.End", "Left.EndEvent"}));
    // Switched off with no drag under way: nothing to end.
    left->set_enabled(false);
    left->set_enabled(true);
    EXPECT_EQ(Take(), Strings{});
}

TEST_F(PointerDragHookTest, ASubscriberThatLeftHearsNoMore) {
    // Deactivating runs OnDeactivate, which takes the handlers off; Player and the hook's own
    // signal still hear the swipe.
    engine::GameObject::Find("Checks")->SetActive(false);
    Swipe({300, 500});
    EXPECT_EQ(Take(), (Strings{"Player.Begin", "Left.BeginEvent", "Player.Drag", "Left.DragEvent", "Player.End",
                               "Left.EndEvent"}));
}

}  // namespace
