/*
 * Tests what Analytics reports by reading back the events file that AnalyticsSink writes, one JSON
 * object a line, with type "event" or "activate". Once-only events and link hosts are remembered
 * in PreferenceStore under their own names, so Restart, which begins a new run, must not make them
 * new again. The file is never cleared within a test, so the expected lists and counts are totals
 * since the test began.
 */
#include "tests/game/game_fixture.h"

#include "game/Mediation/analytics.h"

#include "engine/core/error.h"
#include "engine/platform/analytics_sink.h"
#include "engine/platform/application.h"
#include "engine/platform/preference_store.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::AnalyticsSink;
using Json = nlohmann::json;

class AnalyticsTest : public game_testing::GameFixture {
protected:
    AnalyticsTest() {
        // Records links in opened instead of handing them to the platform, so no browser starts
        // during a test.
        engine::Application::SetUrlOpener([this](const std::string& url) { opened.push_back(url); });
    }

    // Every line of the events file, parsed.
    std::vector<Json> Lines() const {
        // A file that does not exist yet gives an empty list, as the stream simply yields no
        // lines. A line that is not valid JSON throws and fails the test.
        std::vector<Json> lines;
        std::ifstream in(AnalyticsSink::FilePath());
        for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
        return lines;
    }
    // Names in the order they were written, leaving out the activation lines.
    std::vector<std::string> Events() const {
        std::vector<std::string> names;
        for (const Json& j : Lines())
            if (j["type"] == "event") names.push_back(j["name"]);
        return names;
    }
    std::vector<Json> Activations() const {
        std::vector<Json> out;
        for (const Json& j : Lines())
            if (j["type"] == "activate") out.push_back(j);
        return out;
    }
    // The raw text, so that a search covers the whole file and not just chosen fields.
    std::string FileText() const {
        std::ifstream in(AnalyticsSink::FilePath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::vector<std::string> opened;
};

// Three runs of one installation. Only the first reports firstActivationAsUpdate as false, because
// it leaves a FirstActivation of 0 behind for the later ones to find.
TEST_F(AnalyticsTest, OnlyTheFirstActivationOfAnInstallationIsNew) {
    static constexpr const char* kKey = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    game_testing::ScopedEnv key(std::string(AnalyticsSink::kKeyVariable).c_str(), kKey);
    Analytics::Activate();
    // The fallback is 1, so reading 0 proves that the activation stored the value.
    EXPECT_EQ(engine::PreferenceStore::Main().GetInt("FirstActivation", 1), 0);
    Restart();
    Analytics::Activate();
    Restart();
    Analytics::Activate();

    const std::vector<Json> activations = Activations();
    ASSERT_EQ(activations.size(), 3u);
    const bool asUpdate[] = {false, true, true};
    for (size_t i = 0; i < activations.size(); ++i) {
        EXPECT_EQ(activations[i]["firstActivationAsUpdate"], asUpdate[i]) << i;
        EXPECT_EQ(activations[i]["crashReporting"], true);
        EXPECT_EQ(activations[i]["locationTracking"], false);
        EXPECT_EQ(activations[i]["dataSending"], true);
        EXPECT_EQ(activations[i]["keySet"], true);
    }
    // The key is a secret: in neither the events file nor the log.
    EXPECT_EQ(FileText().find(kKey), std::string::npos);
    for (const auto& entry : log.entries()) EXPECT_EQ(entry.message.find(kKey), std::string::npos) << entry.message;
}

// The environment wins over the configured key, and the built-in default comes last. An empty
// string counts as not set in both places, so the search moves on to the next source.
TEST_F(AnalyticsTest, TheKeyComesFromTheEnvironmentThenTheConfiguration) {
    struct Case {
        const char* env;
        const char* configured;
        std::string key;
    };
    const Case cases[] = {
        {"11111111-2222-4333-8444-555555555555", "66666666-7777-4888-8999-000000000000", "11111111-2222-4333-8444-555555555555"},
        {nullptr, "66666666-7777-4888-8999-000000000000", "66666666-7777-4888-8999-000000000000"},
        {"", "", std::string(AnalyticsSink::kDefaultKey)},
        {nullptr, nullptr, "c3f0e9a2-5b1d-4e87-a6c4-2d9f70b3e158"},
    };
    for (const Case& c : cases) {
        game_testing::ScopedEnv env(std::string(AnalyticsSink::kKeyVariable).c_str(), c.env);
        // Called even when the case has no configured key, to clear the one left by the case
        // before.
        AnalyticsSink::SetConfiguredKey(c.configured ? c.configured : "");
        EXPECT_EQ(AnalyticsSink::ApiKey(), c.key);
    }
}

TEST_F(AnalyticsTest, OnceOnlyEventsStayReportedAcrossRestarts) {
    Analytics::Activate();
    Analytics::SendMessage("map_won");
    Analytics::SendMessage("map_won");
    Analytics::SendMessage("tutorial_done");
    EXPECT_EQ(Events(), (std::vector<std::string>{"map_won", "tutorial_done"}));
    // The event's own name is the preference key, with 1 meaning reported.
    EXPECT_EQ(engine::PreferenceStore::Main().GetInt("map_won"), 1);

    Restart();
    Analytics::Activate();
    Analytics::SendMessage("map_won");
    Analytics::SendMessage("tutorial_done");
    // Still the two events from before the restart: neither repeat was written.
    EXPECT_EQ(Events().size(), 2u);

    // Repeated events are reported every time and leave no key behind.
    Analytics::SendMessageMultiply("shot");
    Analytics::SendMessageMultiply("shot");
    EXPECT_EQ(Events(), (std::vector<std::string>{"map_won", "tutorial_done", "shot", "shot"}));
    EXPECT_FALSE(engine::PreferenceStore::Main().HasKey("shot"));
}

// The host is the event name, so the path plays no part. Three calls over two hosts give two
// events but three opened links.
TEST_F(AnalyticsTest, OpenURLReportsTheHostOnceAndOpensEveryTime) {
    Analytics::Activate();
    Analytics::OpenURL("https://example.com/games/crosswire");
    Analytics::OpenURL("https://example.com/games/crosswire");
    Analytics::OpenURL("https://example.org");
    EXPECT_EQ(Events(), (std::vector<std::string>{"example.com", "example.org"}));
    EXPECT_EQ(opened.size(), 3u);

    // Hosts and once-only events share their keys.
    Analytics::SendMessage("example.net");
    Analytics::OpenURL("http://example.net/");
    // The host was already reported as a plain event, so the total is three and not four, while
    // the link itself still opens.
    EXPECT_EQ(Events().size(), 3u);
    EXPECT_EQ(opened.size(), 4u);
}

// None of these has a host after a "://": one is empty, one has no scheme, one has a single slash
// and one is a mail link. The check comes first, so a refused link leaves neither an event nor an
// opened page.
TEST_F(AnalyticsTest, ALinkWithoutAHostIsRefusedBeforeAnything) {
    Analytics::Activate();
    for (const char* url : {"", "example.com", "https:/example.com", "mailto:someone@example.com"}) {
        EXPECT_THROW(Analytics::OpenURL(url), engine::Error) << url;
    }
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(opened.empty());
    // A link the platform refuses has already had its host reported, as the order asks.
    EXPECT_THROW(Analytics::OpenURL("file://localhost/etc/passwd"), engine::Error);
    EXPECT_EQ(Events(), std::vector<std::string>{"localhost"});
    EXPECT_TRUE(opened.empty());
}

}  // namespace
