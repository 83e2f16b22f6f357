#include "tests/support/engine_fixture.h"

#include "game/Scripts/UI/eyes_axis.h"
#include "game/UIInputSystem/u_axis.h"
#include "game/UIInputSystem/u_input.h"

#include "engine/core/game_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Varnelo::UIInputSystem::UInput;

// Waits for the eyes to shut once, as the launcher and the car do: it adds its handler, and
// takes it off again when it runs.
class BlinkWaiter : public engine::Component {
public:
    std::vector<std::string>* journal = nullptr;
    std::string label;

    void Wait() { EyesAxis::onClose.Add(this, &BlinkWaiter::OnClosed); }
    void OnDeactivate() override { EyesAxis::onClose.Remove(this, &BlinkWaiter::OnClosed); }

private:
    void OnClosed() {
        EyesAxis::onClose.Remove(this, &BlinkWaiter::OnClosed);
        journal->push_back(label);
    }
};

class EyesAxisTest : public testing_support::EngineFixture {
protected:
    EyesAxisTest() {
        engine::GameObject* o = Make("Eyes", nullptr, false);
        eyes = o->AddComponent<EyesAxis>();
        o->AddComponent<Varnelo::UIInputSystem::UAxis>();
        o->SetActive(true);
    }
    BlinkWaiter* MakeWaiter(const std::string& label) {
        auto* w = Make(label)->AddComponent<BlinkWaiter>();
        w->journal = &journal;
        w->label = label;
        return w;
    }
    EyesAxis* eyes = nullptr;
};

TEST_F(EyesAxisTest, EachBlinkReachesTheHandlersWaitingForIt) {
    // Nobody waiting: nothing happens, nothing fails.
    EXPECT_NO_THROW(eyes->OnClose());
    EXPECT_NO_THROW(eyes->OnOpen());

    BlinkWaiter* launcher = MakeWaiter("launcher");
    BlinkWaiter* car = MakeWaiter("car");
    launcher->Wait();
    car->Wait();
    eyes->OnOpen();  // opening is not closing
    EXPECT_TRUE(journal.empty());
    eyes->OnClose();
    EXPECT_EQ(journal, (std::vector<std::string>{"launcher", "car"}));
    eyes->OnClose();
    EXPECT_EQ(journal.size(), 2u);

    launcher->Wait();
    eyes->OnClose();
    EXPECT_EQ(journal.back(), "launcher");
    EXPECT_EQ(journal.size(), 3u);

    // One that went away while waiting is not called.
    car->Wait();
    car->gameObject()->SetActive(false);
    eyes->OnClose();
    EXPECT_EQ(journal.size(), 3u);
}

TEST_F(EyesAxisTest, ItsDirectionIsAPlainStoredValue) {
    EXPECT_EQ(UInput::GetAxis("Eyes"), engine::Vec2::zero());
    UInput::SetAxis("Eyes", {0.5f, 2});
    EXPECT_EQ(eyes->direction(), (engine::Vec2{0.5f, 2}));
    EXPECT_EQ(UInput::GetAxis("Eyes"), (engine::Vec2{0.5f, 2}));
}

}  // namespace
