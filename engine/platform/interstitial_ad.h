#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A full-screen advert from the mediation service. Present puts it up; the advert reports
// opened once it shows and closed once it has gone. One that cannot show (not ready, adverts
// switched off, a failure) reports failed and then closed, so whoever froze the game for it
// always hears the end.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;

    [[nodiscard]] virtual bool isReady() const = 0;
    [[nodiscard]] virtual bool isShowing() const = 0;
    virtual void Present() = 0;
    // Takes the advert down at once (its owner is going away); closed follows if it was up.
    virtual void Dismiss() = 0;
    // Advances the advert by real (unscaled) seconds; its owner calls it every frame.
    virtual void Tick(float /*realSeconds*/) {}

    std::function<void()> onOpened;
    std::function<void()> onClosed;
    std::function<void(const std::string& reason)> onFailed;

protected:
    void RaiseOpened() {
        if (onOpened) onOpened();
    }
    void RaiseClosed() {
        if (onClosed) onClosed();
    }
    // Failed, then closed.
    void RaiseFailed(const std::string& reason) {
        if (onFailed) onFailed(reason);
        RaiseClosed();
    }
};

// What the game keeps of the mediation service once per run.
class AdsManager {
public:
    [[nodiscard]] bool initialized() const { return _initialized; }

private:
    friend class AdsManagerBuilder;
    bool _initialized = false;
};

class AdsManagerBuilder {
public:
    AdsManagerBuilder& AddInitializationListener(std::function<void()> listener);
    // The built-in service needs no network: it is initialised at once and tells its listeners
    // before Build returns.
    [[nodiscard]] std::shared_ptr<AdsManager> Build();

private:
    std::vector<std::function<void()>> _listeners;
};

// The mediation service: builds managers and interstitial adverts. Its only advert is the
// house advert (HouseAd) unless a test or a platform port sets another factory.
class AdsMediation {
public:
    [[nodiscard]] static AdsManagerBuilder CreateBuilder();
    // How many managers were built since the last Reset (one per run is what the game asks).
    [[nodiscard]] static int managersBuilt();

    // Adverts on or off for the whole run (the command line's --no-ads turns them off); off,
    // every advert reports not ready.
    [[nodiscard]] static bool enabled();
    static void set_enabled(bool value);

    using Factory = std::function<std::unique_ptr<InterstitialAd>()>;
    // Empty restores the house advert.
    static void SetFactory(Factory factory);
    [[nodiscard]] static std::unique_ptr<InterstitialAd> CreateInterstitial();

    // Back to a fresh run: enabled, house adverts, no managers built.
    static void Reset();

private:
    friend class AdsManagerBuilder;
};

}  // namespace engine
