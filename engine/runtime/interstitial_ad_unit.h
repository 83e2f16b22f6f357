#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/signal.h"

#include <memory>

namespace engine {

class GameObject;
class InterstitialAd;
template <typename T>
class TypeBuilder;

// The mediation service's interstitial-advert component: one advert per object, presented on
// request, with its events as signals for the scene to wire (the game's global pause listens to
// opened and closed). The house advert shows `panel` while it is up and `closeButton` once the
// viewer may close it; without a window it closes itself after headlessCloseAfter real seconds.
// An advert still up when the component goes away is taken down, and closed is raised.
class InterstitialAdUnit : public Component {
public:
    static void Register(TypeBuilder<InterstitialAdUnit>& t);

    InterstitialAdUnit();
    InterstitialAdUnit(const InterstitialAdUnit&) = delete;  // copies go through the registry's field table
    ~InterstitialAdUnit() override;

    Signal<> onAdOpened;
    Signal<> onAdClosed;
    Signal<> onAdFailed;
    // The house advert's full-screen panel and its close button, kept inactive while no advert
    // is up.
    Ref<GameObject> panel;
    Ref<GameObject> closeButton;
    float closeDelay = 3;
    float headlessCloseAfter = 1;

    // Shows the advert; not ready, it reports failed and closed instead.
    void Present();
    // The close button's call; does nothing before the close delay has passed.
    void Close();
    [[nodiscard]] bool isShowing() const;
    [[nodiscard]] InterstitialAd* ad() const { return _ad.get(); }

    void OnCreate() override;
    void OnFrame() override;
    void OnDeactivate() override;

private:
    void ShowPanel(bool shown);

    std::unique_ptr<InterstitialAd> _ad;
};

}  // namespace engine
