#pragma once

#include "engine/platform/interstitial_ad.h"

namespace engine {

// The built-in advert: the game's own full-screen panel. It is ready whenever adverts are on;
// the viewer may close it once closeDelay seconds of real time have passed since it opened, and
// with autoCloseAfter above 0 (runs without a window, where nobody can press a button) it closes
// itself after that many seconds of real time. What it looks like is the game's business: the
// owner shows a panel while isShowing() and a close button while canClose().
class HouseAd final : public InterstitialAd {
public:
    float closeDelay = 3;
    float autoCloseAfter = 0;

    [[nodiscard]] bool isReady() const override;
    [[nodiscard]] bool isShowing() const override { return _showing; }
    // Opens when ready; otherwise failed and closed. A second Present while up changes nothing.
    void Present() override;
    void Dismiss() override;
    void Tick(float realSeconds) override;

    [[nodiscard]] bool canClose() const { return _showing && _shownFor >= closeDelay; }
    // The viewer's close: refused (false) until canClose().
    bool Close();
    [[nodiscard]] float shownFor() const { return _shownFor; }

private:
    bool _showing = false;
    float _shownFor = 0;
};

}  // namespace engine
