#pragma once

#include "game/Translator/translated_text.h"

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/data/registry.h"
#include "engine/platform/interstitial_ad.h"

#include <memory>

// Presents an interstitial advert on every callCount-th call, directly or after an on-screen
// countdown that freezes the game first. Sits on the object of the service's advert unit
// (engine::InterstitialAdUnit), whose opened and closed events the scene wires to AdsHandler.
// With adverts switched off (the command line, or `allowed` off: the "ads" setting, which the
// scene's SettingsAdsSetter beside it hands over at creation and at every change) the calls do
// nothing.
class Ads : public engine::Component {
public:
    // Built once per run by the first Ads to start.
    static std::shared_ptr<engine::AdsManager> manager;

    // The countdown number; its parent object is the countdown panel.
    engine::Ref<Varnelo::Translator::TranslatedText> countText;
    // Countdown length in seconds.
    int delay = 2;
    // An advert on every callCount-th call (1 or less: every call).
    int callCount = 3;
    // Calls since the last advert, over the whole run: a scene reload ("play again" after each
    // loss) makes a new Ads, and a count that began again with it would never reach callCount.
    static int current;
    // Real seconds the countdown waits for the advert to open before it ends the pause itself.
    float openTimeout = 5;
    // The player's choice; the setting's fallback is on.
    bool allowed = true;
    void set_allowed(bool value) { allowed = value; }

    [[nodiscard]] static std::shared_ptr<engine::AdsManager> GetAdManager();

    void ShowInterstitial();
    void ShowInterstitialDelayed();

    // Whether the countdown holds the global pause right now.
    [[nodiscard]] bool holdsPause() const { return _holdsPause; }

    static void Register(engine::TypeBuilder<Ads>& t);

protected:
    void OnStart() override;
    void OnDeactivate() override;

private:
    engine::Routine Countdown(int seconds);
    void ReleasePause();
    [[nodiscard]] bool AdvertsOn() const;

    bool _holdsPause = false;
};
