/*
 * Keeps the on/off switch, the manager count and the advert factory in one process-wide state,
 * without locking, that builders and adverts share.
 */
#include "engine/platform/interstitial_ad.h"

#include "engine/platform/house_ad.h"

#include <utility>

namespace engine {
namespace {

struct MediationState {
    bool enabled = true;
    int built = 0;
    AdsMediation::Factory factory;
};

MediationState& State() {
    static MediationState state;
    return state;
}

}  // namespace

AdsManagerBuilder& AdsManagerBuilder::AddInitializationListener(std::function<void()> listener) {
    _listeners.push_back(std::move(listener));
    return *this;
}

std::shared_ptr<AdsManager> AdsManagerBuilder::Build() {
    auto manager = std::make_shared<AdsManager>();
    manager->_initialized = true;
    // Counted before the listeners run, so one that asks managersBuilt already sees this manager.
    ++State().built;
    for (const auto& listener : _listeners)
        if (listener) listener();
    return manager;
}

AdsManagerBuilder AdsMediation::CreateBuilder() { return {}; }

int AdsMediation::managersBuilt() { return State().built; }

bool AdsMediation::enabled() { return State().enabled; }

// A house advert already up stays up: it reads the flag only through isReady, when Present opens
// it.
void AdsMediation::set_enabled(bool value) { State().enabled = value; }

void AdsMediation::SetFactory(Factory factory) { State().factory = std::move(factory); }

std::unique_ptr<InterstitialAd> AdsMediation::CreateInterstitial() {
    // The factory's result is passed on as it is, even null.
    if (State().factory) return State().factory();
    return std::make_unique<HouseAd>();
}

void AdsMediation::Reset() { State() = MediationState{}; }

}  // namespace engine
