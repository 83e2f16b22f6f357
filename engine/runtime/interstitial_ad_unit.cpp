/*
 * Shows a full-screen advert from AdsMediation and turns its callbacks into component events,
 * switching an optional panel along with them. OnCreate obtains the advert and wires it, Present
 * starts it, and OnFrame advances it while it shows. HouseAd gets extra handling, found by
 * dynamic_cast: its delays are set here, and its close button appears only once closing is
 * allowed.
 */
#include "engine/runtime/interstitial_ad_unit.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/data/registry.h"
#include "engine/platform/application.h"
#include "engine/platform/house_ad.h"

namespace engine {

InterstitialAdUnit::InterstitialAdUnit() = default;

InterstitialAdUnit::~InterstitialAdUnit() = default;

void InterstitialAdUnit::OnCreate() {
    _ad = AdsMediation::CreateInterstitial();
    if (!_ad) return;
    if (auto* house = dynamic_cast<HouseAd*>(_ad.get())) {
        // Both values are copied once, so changing the component's fields after OnCreate does not
        // reach the advert.
        house->closeDelay = closeDelay;
        house->autoCloseAfter = Application::isHeadless() ? headlessCloseAfter : 0;
    }
    // The advert lives exactly as long as this component, so the callbacks never outlive it.
    _ad->onOpened = [this] {
        ShowPanel(true);
        onAdOpened.Invoke();
    };
    _ad->onClosed = [this] {
        ShowPanel(false);
        onAdClosed.Invoke();
    };
    _ad->onFailed = [this](const std::string& reason) {
        Log::Info("interstitial advert not shown: {}", reason);
        onAdFailed.Invoke();
    };
    // The panel may have been left active in the scene, so it is hidden until an advert opens.
    ShowPanel(false);
}

void InterstitialAdUnit::Present() {
    if (!_ad) {
        // No service at all: the same promise as a failed advert, so no pause is left on.
        onAdFailed.Invoke();
        onAdClosed.Invoke();
        return;
    }
    _ad->Present();
}

void InterstitialAdUnit::Close() {
    // Other kinds of advert ignore this call, and a null _ad is harmless because dynamic_cast of a
    // null pointer gives null.
    if (auto* house = dynamic_cast<HouseAd*>(_ad.get())) house->Close();
}

bool InterstitialAdUnit::isShowing() const { return _ad && _ad->isShowing(); }

void InterstitialAdUnit::OnFrame() {
    if (!_ad || !_ad->isShowing()) return;
    // Unscaled time keeps the advert advancing even if the game has set its time scale to zero.
    _ad->Tick(Time::unscaledDeltaTime());
    // Showing is checked again because Tick can close the advert, and ShowPanel(false) has then
    // hidden the button; without this check it could be switched back on.
    if (auto* house = dynamic_cast<HouseAd*>(_ad.get()); house && house->isShowing())
        if (GameObject* button = closeButton.get(); button && button->activeSelf() != house->canClose())
            button->SetActive(house->canClose());
}

void InterstitialAdUnit::OnDeactivate() {
    if (_ad) _ad->Dismiss();
}

void InterstitialAdUnit::ShowPanel(bool shown) {
    if (GameObject* p = panel.get(); p && p->activeSelf() != shown) p->SetActive(shown);
    // The button is hidden on opening as well as on closing; OnFrame brings it back when
    // canClose() turns true.
    if (GameObject* button = closeButton.get(); button && button->activeSelf()) button->SetActive(false);
}

void InterstitialAdUnit::Register(TypeBuilder<InterstitialAdUnit>& t) {
    t.Name("InterstitialAdUnit")
        .Field("onAdOpened", &InterstitialAdUnit::onAdOpened)
        .Field("onAdClosed", &InterstitialAdUnit::onAdClosed)
        .Field("onAdFailed", &InterstitialAdUnit::onAdFailed)
        .Field("panel", &InterstitialAdUnit::panel)
        .Field("closeButton", &InterstitialAdUnit::closeButton)
        .Field("closeDelay", &InterstitialAdUnit::closeDelay)
        .Field("headlessCloseAfter", &InterstitialAdUnit::headlessCloseAfter)
        .EntryPoint("Present", &InterstitialAdUnit::Present)
        .EntryPoint("Close", &InterstitialAdUnit::Close);
}

}  // namespace engine
