/*
 * Drives adverts from the show call through the countdown to the pause of time and sound, and
 * checks how often one is presented and that the pause ends. Several tests build a small scene
 * from JSON in which the ad unit's opened and closed events call OnAdOpen and OnAdClose on the
 * AdsHandler asset. They choose the scripted advert before building the scene, then step the
 * engine so that its components run. The count of presents, Ads::current and the pause outlive a
 * scene, so loops over several cases put back what the next case depends on.
 */
#include "tests/game/Mediation/shell_fixture.h"

#include "game/Mediation/audio_listener.h"
#include "game/Mediation/time.h"
#include "game/Scripts/Settings/settings.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/data/asset.h"
#include "engine/data/scene_file.h"
#include "engine/platform/house_ad.h"
#include "engine/runtime/interstitial_ad_unit.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/label.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using shell_testing::ScriptedAd;
using Varnelo::Translator::TranslatedText;

// The advert object as the scenes build it: the service's unit wired to the pause asset, the
// Ads component, and a countdown panel whose translated text shows the number.
class AdsTest : public shell_testing::ShellFixture {
protected:
    // The scenes name their components by type, so the engine's types are registered before a test
    // builds one.
    AdsTest() { engine::Runtime::RegisterEngineTypes(); }

    // The new objects are looked up by name and Find returns the first match, so an earlier Advert
    // or Countdown must be destroyed before this is called again. countId is pasted into the JSON
    // as it stands and must not hold a quote or backslash.
    Ads* MakeAds(int callCount, const char* countId = "Count") {
        const auto scene = nlohmann::json::parse(R"({"objects": [
            {"name": "Countdown", "active": false, "children": [
                {"name": "Number", "components": [{"type": "Label"}, {"type": "TranslatedText", "id": ")" +
                                                 std::string(countId) + R"("}]}]},
            {"name": "Advert", "components": [
                {"type": "InterstitialAdUnit",
                 "onAdOpened": [{"asset": "AdsHandler", "call": "OnAdOpen"}],
                 "onAdClosed": [{"asset": "AdsHandler", "call": "OnAdClose"}]},
                {"type": "Ads", "countText": "/Countdown/Number"},
                {"type": "SettingsAdsSetter", "onSet": [{"target": "/Advert", "component": "Ads", "call": "set_allowed", "raised": true}]}]}]})");
        engine::SceneFile::Build(scene, "ads-test");
        advert = Find("Advert");
        Ads* ads = advert->GetComponent<Ads>();
        // Set after the build but before the caller's first Step, so the component has the test's
        // value before a frame runs.
        ads->callCount = callCount;
        return ads;
    }
    // Follows the advert member, so it may be called only after MakeAds and while that object is
    // alive.
    engine::InterstitialAdUnit* unit() const { return advert->GetComponent<engine::InterstitialAdUnit>(); }
    // The countdown starts inactive, and Find looks at inactive objects too.
    engine::GameObject* countdown() const { return Find("Countdown"); }
    // Reads the label from the first child, so Number must stay the first child of Countdown in
    // the scene above.
    std::string countdownText() const {
        return Find("Countdown")->transform()->GetChild(0)->gameObject()->GetComponent<engine::Label>()->text();
    }
    static std::shared_ptr<AdsHandler> handler() { return engine::Assets::Load<AdsHandler>("AdsHandler"); }

    engine::GameObject* advert = nullptr;
};

TEST_F(AdsTest, EveryCallCountthCallPresentsForBothEntries) {
    struct Case {
        int callCount;
        bool delayed;
        std::vector<int> presentsAfterEachCall;
    };
    // With a callCount of 3 the first two calls only count, the third presents, and calls four and
    // five begin the next round: 0, 0, 1, 1, 1. A callCount of 0 behaves as 1 and presents on
    // every call. Both entries must give the same numbers.
    const Case cases[] = {
        {3, false, {0, 0, 1, 1, 1}},
        {3, true, {0, 0, 1, 1, 1}},
        {1, false, {1, 2, 3}},
        {0, true, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "callCount " << c.callCount << (c.delayed ? " delayed" : ""));
        // Both counts would otherwise carry over from the case before: five calls at a callCount
        // of 3 leave a round half done.
        presents = 0;
        Ads::current = 0;
        UseScriptedAds(ScriptedAd::Mode::Opens);
        Ads* ads = MakeAds(c.callCount);
        Step();
        for (size_t call = 0; call < c.presentsAfterEachCall.size(); ++call) {
            if (c.delayed) ads->ShowInterstitialDelayed();
            else ads->ShowInterstitial();
            // Past any countdown (real time), then the viewer closes the advert.
            StepSeconds(2.5f);
            EXPECT_EQ(presents, c.presentsAfterEachCall[call]) << "after call " << call + 1;
            // Calls the same method that the unit's closed event is wired to, so the next call
            // starts without the pause.
            if (unit()->isShowing()) handler()->OnAdClose();
        }
        // Destroyed at once, not at the end of a frame, because the next MakeAds looks the new
        // objects up by the same names.
        engine::DestroyImmediate(advert);
        engine::DestroyImmediate(countdown());
        // Lifts a pause that may still be on. With none it changes nothing, as a second close has
        // nothing to restore.
        handler()->OnAdClose();
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Show Interstitial!"));
}

// The count belongs to the run, not to the scene: a player who loses and restarts (the scene, and
// its Ads, made anew each time) still gets an advert after every third call.
TEST_F(AdsTest, TheCallCountGoesOnAcrossSceneReloads) {
    struct Case {
        bool delayed;
        std::vector<int> presentsAfterEachReload;
    };
    // Each reload makes one call. The third and the sixth present, hence 0, 0, 1, 1, 1, 2. A count
    // kept in the component would start again at every reload and never reach three.
    for (const Case& c : {Case{false, {0, 0, 1, 1, 1, 2}}, Case{true, {0, 0, 1, 1, 1, 2}}}) {
        SCOPED_TRACE(c.delayed ? "delayed" : "direct");
        presents = 0;
        // Reset once per case and not per reload, since its survival between reloads is what is
        // tested.
        Ads::current = 0;
        UseScriptedAds(ScriptedAd::Mode::Opens);
        for (size_t reload = 0; reload < c.presentsAfterEachReload.size(); ++reload) {
            Ads* ads = MakeAds(3);
            Step();
            if (c.delayed) ads->ShowInterstitialDelayed();
            else ads->ShowInterstitial();
            StepSeconds(2.5f);
            EXPECT_EQ(presents, c.presentsAfterEachReload[reload]) << "after reload " << reload + 1;
            if (unit()->isShowing()) handler()->OnAdClose();
            engine::DestroyImmediate(advert);
            engine::DestroyImmediate(countdown());
            Step();
        }
        handler()->OnAdClose();
    }
}

TEST_F(AdsTest, ThePauseRestoresWhatWasThereBeforeTheFirstOpen) {
    // Set on the engine itself, not through the game's Time wrapper, so the first open has to pick
    // up the values that are really in force.
    engine::Time::set_timeScale(0.7f);
    engine::AudioSystem::SetVolume(0.6f);
    engine::AudioSystem::SetPaused(false);
    auto h = handler();
    h->OnAdOpen();
    // The second open must not save again. It would store a time scale of 0 and a volume of 0, and
    // the close would then leave the game frozen and silent.
    h->OnAdOpen();
    EXPECT_TRUE(AdsHandler::globalPause());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(engine::AudioSystem::volume(), 0);
    EXPECT_TRUE(engine::AudioSystem::paused());
    h->OnAdClose();
    EXPECT_FALSE(AdsHandler::globalPause());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.7f);
    EXPECT_FLOAT_EQ(engine::AudioSystem::volume(), 0.6f);
    EXPECT_FALSE(engine::AudioSystem::paused());
    // A second close has nothing to restore.
    engine::Time::set_timeScale(0.2f);
    // Restoring a second time would put the old 0.7 back over the 0.2 set since.
    h->OnAdClose();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.2f);
}

TEST_F(AdsTest, WrappersHoldWhatIsSetDuringThePauseUntilItEnds) {
    auto h = handler();
    h->OnAdOpen();
    // Unqualified Time and AudioListener are the game's wrappers, not engine::Time. During the
    // pause a set value is only kept: reads still give 0, and the close applies 0.5 and 0.4
    // instead of what was there before the open.
    Time::set_timeScale(0.5f);
    AudioListener::set_volume(0.4f);
    // A sound pause asked for during the advert is the game's own wish, so it must still hold
    // after the close.
    AudioListener::set_pause(true);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(AudioListener::volume(), 0);
    h->OnAdClose();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.4f);
    EXPECT_TRUE(AudioListener::pause());
    // Without a pause they apply at once, and are remembered too.
    Time::set_timeScale(0.8f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.8f);
    EXPECT_FLOAT_EQ(AdsHandler::timeBuffer, 0.8f);
}

// Counts how far its scaled and real waits and the physics have come.
class Clocks : public engine::Component {
public:
    bool scaledDone = false;
    bool realDone = false;
    int physicsSteps = 0;
    void OnStart() override {
        // Both routines start together, so the two waits of one second are measured from the same
        // moment and differ only in their clock.
        StartRoutine(Scaled());
        StartRoutine(Real());
    }
    void OnPhysicsStep() override { ++physicsSteps; }

private:
    engine::Routine Scaled() {
        // Runs on scaled time and so stands still while the time scale is 0.
        co_await engine::WaitSeconds(1);
        scaledDone = true;
    }
    engine::Routine Real() {
        // Runs on real time, which the time scale does not touch.
        co_await engine::WaitRealSeconds(1);
        realDone = true;
    }
};

TEST_F(AdsTest, ThePauseFreezesScaledWaitsPhysicsAndSoundWhileRealWaitsGoOn) {
    Clocks* clocks = Make("Clocks")->AddComponent<Clocks>();
    auto* music = Make("Music")->AddComponent<engine::AudioSource>();
    // Ten seconds of one channel at 44100 samples a second, longer than all the steps of this test
    // together, so the clip cannot end by itself and spoil the checks on time and isPlaying.
    music->clip = engine::AudioClip::FromSamples(std::vector<float>(44100 * 10, 0.1f), 1, 44100, "tone");
    Step();
    music->Play();
    Step(6);
    // Taken just before the pause. Both must be unchanged after two seconds of it and larger once
    // it is over.
    const float heard = music->time();
    const int steps = clocks->physicsSteps;
    handler()->OnAdOpen();
    StepSeconds(2);
    EXPECT_TRUE(clocks->realDone);
    EXPECT_FALSE(clocks->scaledDone);
    EXPECT_EQ(clocks->physicsSteps, steps);
    EXPECT_FLOAT_EQ(music->time(), heard);
    // The pause holds the sound in place without stopping it, so it can go on from the same
    // position.
    EXPECT_TRUE(music->isPlaying());
    handler()->OnAdClose();
    // The scaled wait needs one second in all. Whatever had passed before the pause, 1.1 seconds
    // after it are enough.
    StepSeconds(1.1f);
    EXPECT_TRUE(clocks->scaledDone);
    EXPECT_GT(clocks->physicsSteps, steps);
    EXPECT_GT(music->time(), heard);
}

TEST_F(AdsTest, TheCountdownCountsInRealTimeThenPresentsAndTheCloseEndsThePause) {
    UseScriptedAds(ScriptedAd::Mode::Opens);
    Ads* ads = MakeAds(1);
    Step();
    ads->ShowInterstitialDelayed();
    EXPECT_TRUE(countdown()->activeSelf());
    // The pause begins with the countdown, not with the advert. Time scale is 0 from here on, so a
    // countdown on scaled time would never finish.
    EXPECT_TRUE(AdsHandler::globalPause());
    EXPECT_EQ(countdownText(), "Осталось 2");
    StepSeconds(1.0f);
    EXPECT_EQ(countdownText(), "Осталось 1");
    EXPECT_EQ(presents, 0);
    // 2.05 seconds in all: the number shows 2 for the first second and 1 for the next, then the
    // advert is presented. The extra 0.05 carries the step past the boundary.
    StepSeconds(1.05f);
    EXPECT_EQ(presents, 1);
    EXPECT_FALSE(countdown()->activeSelf());
    // The advert's own open changed nothing: the pause was already on.
    EXPECT_TRUE(AdsHandler::globalPause());
    // Longer than the 8 seconds within which an advert that never opens is given up in
    // TheGlobalPauseAlwaysEnds, so that limit must not apply once an advert has opened.
    StepSeconds(10);
    EXPECT_TRUE(AdsHandler::globalPause()) << "an opened advert holds the pause until it closes";
    // Dismiss raises the closed event, which the scene wires to OnAdClose, so the pause ends
    // within this call and no step is needed.
    unit()->ad()->Dismiss();
    EXPECT_FALSE(AdsHandler::globalPause());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(AdsTest, TheGlobalPauseAlwaysEnds) {
    struct Case {
        const char* what;
        ScriptedAd::Mode mode;
        bool destroyDuringCountdown;
        const char* warning;
    };
    // NotReady answers a Present with a failure, Silent counts it and raises no event at all, and
    // the last case removes the component that runs the countdown. None of them has an opened
    // advert whose close could end the pause.
    const Case cases[] = {
        {"an advert that is not ready reports closed", ScriptedAd::Mode::NotReady, false, nullptr},
        {"an advert that never opens", ScriptedAd::Mode::Silent, false, "did not open"},
        {"the Ads object goes away during the countdown", ScriptedAd::Mode::Opens, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.warning) ExpectWarning(c.warning);
        UseScriptedAds(c.mode);
        Ads* ads = MakeAds(1);
        Step();
        ads->ShowInterstitialDelayed();
        EXPECT_TRUE(AdsHandler::globalPause());
        if (c.destroyDuringCountdown) {
            // Half a second is well inside the countdown of two, so the object goes while the
            // pause is on and before anything is presented.
            StepSeconds(0.5f);
            engine::Destroy(advert);
            // Cleared so that the clean-up below does not destroy the object a second time.
            advert = nullptr;
        }
        // Has to cover the two seconds of countdown and then the wait for an advert that never
        // opens.
        StepSeconds(8);
        EXPECT_FALSE(AdsHandler::globalPause());
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
        if (advert) engine::DestroyImmediate(advert);
        // The countdown is a root object of its own and outlives the advert, so it is destroyed
        // separately.
        engine::DestroyImmediate(countdown());
    }
}

TEST_F(AdsTest, TheManagerIsBuiltOncePerRun) {
    MakeAds(3);
    // A second component in the same run. It must share the static manager rather than build
    // another, so the count stays at 1.
    Make("Second")->AddComponent<Ads>();
    Step(3);
    EXPECT_TRUE(Ads::manager);
    EXPECT_TRUE(Ads::manager->initialized());
    EXPECT_EQ(engine::AdsMediation::managersBuilt(), 1);
}

TEST_F(AdsTest, SwitchedOffAdvertsAreNeverAskedFor) {
    // Each switch alone must be enough. Both are turned on again at the end of a round, so the
    // second round tests the setting without the command line's help.
    for (bool byCommandLine : {true, false}) {
        SCOPED_TRACE(byCommandLine ? "command line" : "setting");
        presents = 0;
        UseScriptedAds(ScriptedAd::Mode::Opens);
        if (byCommandLine) engine::AdsMediation::set_enabled(false);
        else Settings::set_ads(false);
        // With a callCount of 1 either call would present if adverts were on, so a zero here
        // cannot come from the counting.
        Ads* ads = MakeAds(1);
        Step();
        ads->ShowInterstitial();
        ads->ShowInterstitialDelayed();
        StepSeconds(3);
        // The countdown entry must not start the pause either: with no advert to follow, nothing
        // would be left to close it.
        EXPECT_EQ(presents, 0);
        EXPECT_FALSE(AdsHandler::globalPause());
        EXPECT_FALSE(countdown()->activeSelf());
        engine::AdsMediation::set_enabled(true);
        Settings::set_ads(true);
        engine::DestroyImmediate(advert);
        engine::DestroyImmediate(countdown());
    }
}

// The house advert: its panel while up, the close button after the delay in real time, a close
// refused before it, and on its own after the set time without a window.
TEST_F(AdsTest, TheHouseAdvertShowsItsPanelAndOffersTheCloseAfterADelay) {
    engine::Runtime::RegisterEngineTypes();
    const auto scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Advert", "components": [
            {"type": "InterstitialAdUnit", "panel": "/Advert/Panel", "closeButton": "/Advert/Panel/Close",
             "closeDelay": 3, "headlessCloseAfter": 6,
             "onAdOpened": [{"asset": "AdsHandler", "call": "OnAdOpen"}],
             "onAdClosed": [{"asset": "AdsHandler", "call": "OnAdClose"}]}],
         "children": [{"name": "Panel", "children": [{"name": "Close"}]}]}]})");
    // After Present, at 1 second the button is hidden and Close does nothing; at 3.1 the delay of
    // 3 is over and the button shows. Headless, 3 more seconds make 6.1, past headlessCloseAfter
    // at 6, and the advert closes itself. With a window it is still up at 13.1.
    for (bool headless : {false, true}) {
        SCOPED_TRACE(headless ? "headless" : "windowed");
        engine::Application::set_isHeadless(headless);
        engine::SceneFile::Build(scene, "house-ad");
        engine::GameObject* a = Find("Advert");
        auto* u = a->GetComponent<engine::InterstitialAdUnit>();
        engine::GameObject* panel = a->transform()->GetChild(0)->gameObject();
        engine::GameObject* close = panel->transform()->GetChild(0)->gameObject();
        EXPECT_FALSE(panel->activeSelf());
        Step();
        u->Present();
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_TRUE(AdsHandler::globalPause());
        StepSeconds(1);
        EXPECT_FALSE(close->activeSelf());
        u->Close();
        EXPECT_TRUE(u->isShowing()) << "closing is refused before the delay";
        StepSeconds(2.1f);
        EXPECT_TRUE(close->activeSelf());
        if (headless) {
            StepSeconds(3);
        } else {
            StepSeconds(10);
            EXPECT_TRUE(u->isShowing()) << "with a window only the viewer closes it";
            u->Close();
        }
        EXPECT_FALSE(u->isShowing());
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_FALSE(AdsHandler::globalPause());
        engine::DestroyImmediate(a);
    }
    // The loop ends with the flag set to true, and it belongs to the application, not to the
    // scene.
    engine::Application::set_isHeadless(false);
}

TEST_F(AdsTest, AHouseAdvertWithAdvertsOffFailsAndCloses) {
    engine::AdsMediation::set_enabled(false);
    engine::HouseAd ad;
    // Records the events in order. Present must report failed and then closed before it returns,
    // as no step is run here, and never opened. A listener that waits for the close to go on is
    // therefore not left hanging.
    std::vector<std::string> events;
    ad.onOpened = [&] { events.push_back("opened"); };
    ad.onFailed = [&](const std::string&) { events.push_back("failed"); };
    ad.onClosed = [&] { events.push_back("closed"); };
    EXPECT_FALSE(ad.isReady());
    ad.Present();
    EXPECT_EQ(events, (std::vector<std::string>{"failed", "closed"}));
    EXPECT_FALSE(ad.isShowing());
}

}  // namespace
