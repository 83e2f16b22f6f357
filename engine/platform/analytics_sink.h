#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// What the game hands the analytics service when it activates it.
struct AnalyticsConfig {
    // Identifies the game to the service; never logged and never written anywhere.
    std::string apiKey;
    bool crashReporting = false;
    // Counts the first activation on this device as an update of an existing installation.
    bool firstActivationAsUpdate = false;
    bool locationTracking = false;
    // Off: events reported after the activation are dropped.
    bool dataSending = false;
};

// The analytics service: each activation and each event becomes one JSON line appended to
// `analytics.jsonl` in the preference store's data folder, e.g.
//   {"type":"activate","crashReporting":true,"firstActivationAsUpdate":false,...}
//   {"type":"event","name":"level_won"}
// The API key stays in memory: the file records only whether one was given.
// Main thread only, like the preference store.
class AnalyticsSink {
public:
    static constexpr std::string_view kFileName = "analytics.jsonl";
    // The environment variable that overrides the configured key.
    static constexpr std::string_view kKeyVariable = "CROSSWIRE_ANALYTICS_KEY";
    // The build's key, used when neither the environment nor the configuration gives one.
    static constexpr std::string_view kDefaultKey = "c3f0e9a2-5b1d-4e87-a6c4-2d9f70b3e158";

    // The key to activate with: CROSSWIRE_ANALYTICS_KEY when set and not empty, else the
    // configured key, else kDefaultKey.
    [[nodiscard]] static std::string ApiKey();
    // The key from the game's configuration; an empty one falls back to the default.
    static void SetConfiguredKey(std::string key);

    // Records the configuration (without its key) and starts accepting events.
    static void Activate(const AnalyticsConfig& config);
    [[nodiscard]] static bool isActive();

    // Appends one event. Events before any activation are kept too; after an activation with
    // data sending off they are dropped.
    static void Report(std::string_view event);

    // The events file of the data folder the preference store has open (empty when none is).
    [[nodiscard]] static std::filesystem::path FilePath();

    // Forgets the activation and the configured key, as at the start of a run (tests).
    static void Reset();
};

}  // namespace engine
