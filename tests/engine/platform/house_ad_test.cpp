/*
 * Checks the life of a house advert, from Present over Tick to Close or Dismiss, by recording its
 * callbacks as a list of words and comparing their order. Time passes only through Tick, so the
 * delays need no real waiting. AdsMediation holds shared static state and is reset before and
 * after each test, which keeps a switched-off service from leaking into the next one.
 */
#include "engine/platform/house_ad.h"
#include "engine/platform/interstitial_ad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::AdsMediation;
using engine::HouseAd;

class HouseAdTest : public ::testing::Test {
protected:
    HouseAdTest() {
        AdsMediation::Reset();
        ad.onOpened = [this] { events.push_back("opened"); };
        ad.onFailed = [this](const std::string&) { events.push_back("failed"); };
        ad.onClosed = [this] { events.push_back("closed"); };
    }
    ~HouseAdTest() override { AdsMediation::Reset(); }

    HouseAd ad;
    std::vector<std::string> events;
};

TEST_F(HouseAdTest, TheViewerClosesItOnlyAfterTheDelayAndWithoutAWindowItClosesItself) {
    struct Case {
        float autoCloseAfter;
        std::vector<float> ticks;
        bool closeAtEnd;
        std::vector<std::string> events;
    };
    // With a delay of 3, ticks of 1 and 1.5 make 2.5 and the close is refused, while 1 and 2.1
    // make 3.1 and it works. An autoCloseAfter of 0 means no closing by itself.
    const Case cases[] = {
        // A close before the delay is refused; after it, it closes.
        {0, {1, 1.5f}, true, {"opened"}},
        {0, {1, 2.1f}, true, {"opened", "closed"}},
        // Nobody presses anything: it goes after the set time, once.
        {4, {2, 2.1f, 5}, false, {"opened", "closed"}},
        {4, {2, 1}, false, {"opened"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "auto " << c.autoCloseAfter << ", " << c.ticks.size() << " ticks");
        events.clear();
        ad.closeDelay = 3;
        ad.autoCloseAfter = c.autoCloseAfter;
        ad.Present();
        ad.Present();  // a second request while up changes nothing
        EXPECT_FALSE(ad.canClose());
        for (float t : c.ticks) ad.Tick(t);
        if (c.closeAtEnd) ad.Close();
        EXPECT_EQ(events, c.events);
        // Takes down an advert that is still up, so the next case can present the same object
        // again.
        ad.Dismiss();
    }
}

TEST_F(HouseAdTest, SwitchedOffItFailsAndStillReportsTheClose) {
    AdsMediation::set_enabled(false);
    EXPECT_FALSE(ad.isReady());
    ad.Present();
    // The close follows the failure, so a caller that waits only for onClosed still goes on.
    EXPECT_EQ(events, (std::vector<std::string>{"failed", "closed"}));
    EXPECT_FALSE(ad.isShowing());
    // Dismissing what is not up says nothing.
    ad.Dismiss();
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(HouseAdTest, TheServiceBuildsManagersThatAreReadyAtOnceAndGivesHouseAdverts) {
    int told = 0;
    auto manager = AdsMediation::CreateBuilder().AddInitializationListener([&] { ++told; }).Build();
    EXPECT_TRUE(manager->initialized());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(AdsMediation::managersBuilt(), 1);
    EXPECT_NE(dynamic_cast<HouseAd*>(AdsMediation::CreateInterstitial().get()), nullptr);
}

}  // namespace
