#include "tests/engine/runtime/runtime_fixture.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/instantiate.h"
#include "engine/data/entry_calls.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/input_simulator.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"

#include <gtest/gtest.h>

#include <cmath>

namespace runtime_testing {

CROSSWIRE_REGISTER(RuntimeProbe)

namespace {

using engine::LogLevel;
using engine::Vec3;

class RuntimeSceneTest : public RuntimeFixture {};

// Resting on the ground (top at y 0) means the centre of a unit box at y 0.5, nearly still.
void ExpectResting(const engine::GameObject& box, float x) {
    const Vec3 p = box.transform()->position();
    EXPECT_NEAR(p.y, 0.5f, 0.05f) << box.name;
    EXPECT_NEAR(p.x, x, 0.01f) << box.name;
    const auto* body = box.GetComponent<engine::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_LT(body->velocity().magnitude(), 0.1f) << box.name;
}

TEST_F(RuntimeSceneTest, TheYardRunsEverySubsystemFromData) {
    const auto roots = LoadYard();
    engine::GameObject* crate = Root(roots, "Crate");
    engine::GameObject* lamp = Root(roots, "Lamp");
    engine::GameObject* speaker = Root(roots, "Speaker");
    engine::GameObject* hud = Root(roots, "Hud");
    ASSERT_TRUE(crate && lamp && speaker && hud);
    auto* probe = lamp->GetComponent<RuntimeProbe>();
    ASSERT_NE(probe, nullptr);

    StepSeconds(1.0f);

    // Physics: the body fell from y 2 onto the static ground and stays there.
    ExpectResting(*crate, 0.0f);
    const auto* body = crate->GetComponent<engine::RigidBody>();
    EXPECT_FLOAT_EQ(body->mass, 2.0f);
    EXPECT_EQ(body->constraints, static_cast<uint32_t>(engine::kFreezeRotation));

    // Animation: the clip's event at 0.5 s reached the probe through the entry point, once; the
    // state went on to Idle, and the track scaled the child on the way.
    const auto* animator = lamp->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"event:half"}));
    EXPECT_GT(lamp->transform()->Find("Bulb")->localScale().x, 1.5f);

    // Audio: the generated loop plays on the Null output, in its group.
    const auto* source = speaker->GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->clip, nullptr);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->outputGroup, engine::AudioGroup::Voice);
    EXPECT_GT(source->time(), 0.0f);
    EXPECT_EQ(modules.audio, engine::AudioSystem::Current());

    // Interface: the button's animator keyed its image's colour through the interface's property.
    engine::GameObject* fire = hud->transform()->Find("Fire")->gameObject();
    const auto* image = fire->GetComponent<engine::UIImage>();
    ASSERT_NE(image, nullptr);
    EXPECT_FLOAT_EQ(image->color.g, 0.0f);
    EXPECT_FLOAT_EQ(image->color.a, 0.5f);

    // A tap on the button runs its wired listener with the fixed value.
    auto* rect = fire->GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    engine::InputSimulator::Tap(7, engine::InputSimulator::CenterOf(*rect));
    Step();
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"event:half", "pressed:fire"}));
    // A tap beside it does nothing.
    engine::InputSimulator::Tap(7, engine::InputSimulator::CenterOf(*rect) + engine::Vec2(400, 0));
    Step();
    EXPECT_EQ(probe->heard.size(), 2u);

    for (const auto& e : log.entries()) ADD_FAILURE() << "logged: " << e.message;
}

TEST_F(RuntimeSceneTest, ACopyOfABodyFallsLikeTheOriginal) {
    const auto roots = LoadYard();
    engine::GameObject* crate = Root(roots, "Crate");
    ASSERT_NE(crate, nullptr);
    engine::GameObject* copy = engine::Instantiate(*crate, Vec3(4, 2, 0), engine::Quat::identity());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetComponent<engine::BoxCollider>(), nullptr);
    const auto* body = copy->GetComponent<engine::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->mass, 2.0f);
    EXPECT_EQ(body->constraints, static_cast<uint32_t>(engine::kFreezeRotation));

    StepSeconds(1.0f);
    ExpectResting(*crate, 0.0f);
    ExpectResting(*copy, 4.0f);
}

TEST_F(RuntimeSceneTest, GeneratedClipsLoadByPath) {
    const auto click = engine::Assets::Load<engine::AudioClip>("Audio/ui_click");
    ASSERT_NE(click, nullptr);
    EXPECT_NEAR(click->length(), 0.05f, 0.005f);
    // The cache hands out the same clip.
    EXPECT_EQ(engine::Assets::Load<engine::AudioClip>("Audio/ui_click"), click);
    EXPECT_EQ(engine::Assets::Load<engine::AudioClip>("Audio/no_such_sound"), nullptr);
}

// The forms data uses for calls that take more than one value.
TEST_F(RuntimeSceneTest, TextFormsOfTwoValueCalls) {
    ExpectError("expects \"name=true\" or \"name=false\", got \"open=maybe\"");
    ExpectError("AudioSystem.SetGroupVolume expects \"Group=volume\", got \"Music\"");
    const auto roots = LoadYard();
    engine::GameObject* lamp = Root(roots, "Lamp");
    ASSERT_NE(lamp, nullptr);
    const auto* animator = lamp->GetComponent<engine::Animator>();
    engine::CallEntryPoint(*lamp, "SetBool", "lit=true");
    EXPECT_TRUE(animator->GetBool("lit"));
    engine::CallEntryPoint(*lamp, "SetFalse", "lit");
    EXPECT_FALSE(animator->GetBool("lit"));
    engine::CallEntryPoint(*lamp, "SetTrue", "open");
    EXPECT_TRUE(animator->GetBool("open"));
    log.Clear();
    engine::CallEntryPoint(*lamp, "SetBool", "open=maybe");
    EXPECT_TRUE(animator->GetBool("open"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "name=true"));

    EXPECT_TRUE(engine::CallStatic("AudioSystem.SetGroupVolume", "Music=0.25"));
    EXPECT_FLOAT_EQ(engine::AudioSystem::groupVolume(engine::AudioGroup::Music), 0.25f);
    EXPECT_TRUE(engine::CallStatic("AudioSystem.SetEffectVolume", "0.5"));
    EXPECT_FLOAT_EQ(engine::AudioSystem::groupVolume(engine::AudioGroup::Effect), 0.5f);
    log.Clear();
    engine::CallStatic("AudioSystem.SetGroupVolume", "Music");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Group=volume"));
    EXPECT_FLOAT_EQ(engine::AudioSystem::groupVolume(engine::AudioGroup::Music), 0.25f);
}

}  // namespace
}  // namespace runtime_testing
