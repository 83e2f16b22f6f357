/*
 * Counts requests for an advert and presents one when the count reaches callCount, at once or
 * after a countdown under the global pause. ShowInterstitialDelayed starts Countdown, which goes
 * back through ShowInterstitial and then watches AdsHandler's open count to decide whether to end
 * the pause itself. The count and the manager are shared by all Ads objects, while _holdsPause
 * belongs to one and tells OnDeactivate whether there is a pause to release.
 */
#include "game/Mediation/ads.h"

#include "game/Mediation/ads_handler.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/runtime/interstitial_ad_unit.h"

std::shared_ptr<engine::AdsManager> Ads::manager;
int Ads::current = 0;

std::shared_ptr<engine::AdsManager> Ads::GetAdManager() {
    // The game neither waits for nor reacts to the service's initialisation.
    return engine::AdsMediation::CreateBuilder().AddInitializationListener([] {}).Build();
}

void Ads::OnStart() {
    if (!manager) manager = GetAdManager();
}

bool Ads::AdvertsOn() const { return engine::AdsMediation::enabled() && allowed; }

void Ads::ShowInterstitial() {
    if (!AdvertsOn()) return;
    current += 1;
    if (current < callCount) return;
    if (auto* unit = GetComponent<engine::InterstitialAdUnit>()) unit->Present();
    engine::Log::Info("Show Interstitial!");
    current = 0;
}

void Ads::ShowInterstitialDelayed() {
    if (!AdvertsOn()) return;
    current += 1;
    if (current < callCount) return;
    if (auto* text = countText.get()) {
        if (engine::Transform* parent = text->transform()->parent()) parent->gameObject()->SetActive(true);
    }
    StartRoutine(Countdown(delay));
}

engine::Routine Ads::Countdown(int seconds) {
    AdsHandler::set_globalPause(true);
    _holdsPause = true;
    // Real seconds, because the pause stops game time. With 2 seconds the text shows 2, then 1.
    for (int i = 0; i < seconds; ++i) {
        if (auto* text = countText.get()) text->SetValue(static_cast<float>(seconds - i));
        co_await engine::WaitRealSeconds(1);
    }
    // Read before the advert is requested, so an opening reported during that very call still
    // counts as a change.
    const int opened = AdsHandler::openCount();
    // ShowInterstitial counts this request again. With callCount 3 the count goes 3, 2, 3, and the
    // advert is presented if adverts are still on.
    current -= 1;
    ShowInterstitial();
    if (auto* text = countText.get()) {
        if (engine::Transform* parent = text->transform()->parent()) parent->gameObject()->SetActive(false);
    }
    // The advert's closed event ends the pause; one that never opens must not leave the game
    // frozen.
    float waited = 0;
    while (AdsHandler::globalPause() && AdsHandler::openCount() == opened && waited < openTimeout) {
        co_await engine::NextFrame();
        waited += engine::Time::unscaledDeltaTime();
    }
    if (AdsHandler::globalPause() && AdsHandler::openCount() == opened) {
        engine::Log::Warning("the advert did not open within {} s; the game goes on", openTimeout);
        AdsHandler::set_globalPause(false);
    }
    // From here OnDeactivate no longer lifts the pause; for an opened advert that is left to its
    // closed event.
    _holdsPause = false;
}

void Ads::OnDeactivate() { ReleasePause(); }

void Ads::ReleasePause() {
    // Lifts only a pause this object's countdown set, and only once.
    if (!_holdsPause) return;
    _holdsPause = false;
    AdsHandler::set_globalPause(false);
}

void Ads::Register(engine::TypeBuilder<Ads>& t) {
    t.Name("Ads")
        .Field("countText", &Ads::countText)
        .Field("delay", &Ads::delay)
        .Field("callCount", &Ads::callCount)
        .Field("openTimeout", &Ads::openTimeout)
        .EntryPoint("set_allowed", &Ads::set_allowed)
        .EntryPoint("ShowInterstitial", &Ads::ShowInterstitial)
        .EntryPoint("ShowInterstitialDelayed", &Ads::ShowInterstitialDelayed);
}

CROSSWIRE_REGISTER(Ads)
