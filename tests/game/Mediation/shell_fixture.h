#pragma once

#include "tests/game/game_fixture.h"

#include "game/Mediation/ads.h"
#include "game/Mediation/ads_handler.h"

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/platform/interstitial_ad.h"

#include <memory>
#include <string>
#include <vector>

namespace shell_testing {

// An advert that does what the test says: opens, fails, or never answers.
class ScriptedAd final : public engine::InterstitialAd {
public:
    enum class Mode { Opens, NotReady, Silent };

    explicit ScriptedAd(Mode mode, int* presents) : _mode(mode), _presents(presents) {}

    [[nodiscard]] bool isReady() const override { return _mode != Mode::NotReady; }
    [[nodiscard]] bool isShowing() const override { return _showing; }
    void Present() override {
        ++*_presents;
        if (_mode == Mode::NotReady) RaiseFailed("not ready");
        else if (_mode == Mode::Opens) {
            _showing = true;
            RaiseOpened();
        }
    }
    void Dismiss() override {
        if (!_showing) return;
        _showing = false;
        RaiseClosed();
    }

private:
    Mode _mode;
    int* _presents;
    bool _showing = false;
};

// A headless engine with the null sound output, the global pause off and the advert service
// back to a fresh run at the end.
class ShellFixture : public game_testing::GameFixture {
protected:
    ShellFixture() {
        engine::AdsMediation::Reset();
        AdsHandler::Reset();
        Ads::manager.reset();
    }
    ~ShellFixture() override {
        engine->RemoveModule(audio);
        audio = nullptr;
        engine::AdsMediation::Reset();
        AdsHandler::Reset();
        Ads::manager.reset();
    }

    void UseScriptedAds(ScriptedAd::Mode mode) {
        engine::AdsMediation::SetFactory([this, mode] { return std::make_unique<ScriptedAd>(mode, &presents); });
    }

    // The first object of that name, active or not.
    engine::GameObject* Find(const std::string& name) const {
        for (engine::GameObject* o : engine->objects())
            if (o->name == name) return o;
        return nullptr;
    }

    int presents = 0;
    engine::AudioSystem* audio = engine::AudioSystem::Install(*engine, engine::AudioMode::Null);
};

}  // namespace shell_testing
