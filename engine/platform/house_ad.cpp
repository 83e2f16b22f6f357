/*
 * A showing flag and a timer drive the built-in advert; every way down goes through Dismiss, so an
 * opening closes at most once.
 */
#include "engine/platform/house_ad.h"

namespace engine {

bool HouseAd::isReady() const { return AdsMediation::enabled(); }

void HouseAd::Present() {
    if (_showing) return;
    if (!isReady()) {
        RaiseFailed("adverts are switched off");
        return;
    }
    // State is set before the callback, so onOpened may itself call Dismiss.
    _showing = true;
    _shownFor = 0;
    RaiseOpened();
}

void HouseAd::Dismiss() {
    if (!_showing) return;
    _showing = false;
    RaiseClosed();
}

void HouseAd::Tick(float realSeconds) {
    if (!_showing) return;
    _shownFor += realSeconds;
    if (autoCloseAfter > 0 && _shownFor >= autoCloseAfter) Dismiss();
}

bool HouseAd::Close() {
    if (!canClose()) return false;
    Dismiss();
    return true;
}

}  // namespace engine
