/*
 * Passes messages to the analytics sink and uses the preference store to remember what was already
 * sent, so that memory lasts as long as the stored preferences. Opening a link also reports its
 * host.
 */
#include "game/Mediation/analytics.h"

#include "engine/core/error.h"
#include "engine/platform/analytics_sink.h"
#include "engine/platform/application.h"
#include "engine/platform/preference_store.h"

namespace {

constexpr std::string_view kFirstActivationKey = "FirstActivation";

engine::PreferenceStore& Store() { return engine::PreferenceStore::Main(); }

}  // namespace

bool Analytics::IsFirstLaunch() {
    // A missing key reads as 1, so the first call returns true and writes 0; later calls return
    // false, even within the same run. Asking before Activate would therefore change what Activate
    // reports.
    const int value = Store().GetInt(kFirstActivationKey, 1);
    Store().SetInt(kFirstActivationKey, 0);
    return value == 1;
}

void Analytics::Activate() {
    engine::AnalyticsConfig config;
    config.apiKey = engine::AnalyticsSink::ApiKey();
    config.crashReporting = true;
    config.firstActivationAsUpdate = !IsFirstLaunch();
    config.locationTracking = false;
    config.dataSending = true;
    engine::AnalyticsSink::Activate(config);
}

void Analytics::SendMessage(const std::string& message) {
    // The message text is itself the preference key, so it must not equal a key that serves
    // another purpose.
    if (Store().GetInt(message, 0) != 0) return;
    Store().SetInt(message, 1);
    engine::AnalyticsSink::Report(message);
}

void Analytics::SendMessageMultiply(const std::string& message) { engine::AnalyticsSink::Report(message); }

void Analytics::OpenURL(const std::string& url) {
    // The piece after the second "/" is the host of "scheme://host/path".
    const size_t first = url.find('/');
    const size_t second = first == std::string::npos ? std::string::npos : url.find('/', first + 1);
    if (second == std::string::npos) throw engine::Error("Analytics.OpenURL: '" + url + "' has no host (it needs two \"/\")");
    const size_t third = url.find('/', second + 1);
    SendMessage(url.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1));
    engine::Application::OpenURL(url);
}

void Analytics::Register(engine::TypeBuilder<Analytics>& t) {
    t.Name("Analytics")
        .StaticEntryPoint("SendMessage", &Analytics::SendMessage)
        .StaticEntryPoint("SendMessageMultiply", &Analytics::SendMessageMultiply)
        .StaticEntryPoint("OpenURL", &Analytics::OpenURL);
}

CROSSWIRE_REGISTER(Analytics)
