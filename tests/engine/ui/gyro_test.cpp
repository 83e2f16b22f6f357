// The gyroscope's way into the engine: readings queued like pointers, averaged per frame, held
// between reports, and counted only while a reader keeps asking for them.
#include "tests/engine/ui/ui_fixture.h"

#include "engine/ui/sensor_event.h"

#include <gtest/gtest.h>

#include <SDL_events.h>
#include <SDL_sensor.h>

#include <functional>
#include <string>

namespace {

using engine::InputSimulator;
using engine::ScreenTurn;
using engine::SensorEvent;
using engine::SensorSource;
using engine::Vec3;
using ui_testing::UiFixture;

constexpr SensorSource kDevice = SensorSource::Device;
constexpr SensorSource kController = SensorSource::Controller;

class GyroTest : public UiFixture {
protected:
    Vec3 rate() const { return events.gyroAngularVelocity(); }
    // One frame with the gyroscope asked for, as a reader in the frame before would have.
    void AskedStep() {
        events.WantGyro();
        Step();
    }
};

void ExpectVec(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

TEST_F(GyroTest, AFramesReadingsAreAveragedAndHeldUntilTheNextOnesWhileAsked) {
    struct Case {
        std::string what;
        std::function<void()> send;
        bool asked;
        Vec3 expected;
    };
    const Case cases[] = {
        {"nobody asked: dropped", [] { InputSimulator::SensorUpdate({kDevice, {1, 2, 3}}); }, false, {}},
        {"asked: two readings averaged",
         [] {
             InputSimulator::SensorUpdate({kDevice, {1, 0, 0}});
             InputSimulator::SensorUpdate({kDevice, {3, 0, -2}});
         },
         true, {2, 0, -1}},
        {"a frame without readings keeps the rate", [] {}, true, {2, 0, -1}},
        {"a controller's turn adds to the device's",
         [] { InputSimulator::SensorUpdate({kController, {0, 0.5f, 0}}); }, true, {2, 0.5f, -1}},
        {"the device stops, the controller goes on",
         [] { InputSimulator::SensorUpdate({kDevice, {}}); }, true, {0, 0.5f, 0}},
        {"a frame without the request stops everything, its readings dropped",
         [] { InputSimulator::SensorUpdate({kController, {4, 4, 4}}); }, false, {}},
        {"asked again: nothing is left over from before", [] {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.send();
        if (c.asked) AskedStep();
        else Step();
        ExpectVec(rate(), c.expected);
    }
}

TEST_F(GyroTest, LosingTheWindowsFocusStopsTheTurn) {
    InputSimulator::SensorUpdate({kDevice, {0, 1, 0}});
    AskedStep();
    ExpectVec(rate(), {0, 1, 0});
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    events.HandleSdlEvent(e);
    AskedStep();
    ExpectVec(rate(), {});
}

TEST_F(GyroTest, AControllersGyroscopeArrivesThroughItsPlatformEvents) {
    auto sensorEvent = [](int sensor, float x, float y, float z) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERSENSORUPDATE;
        e.csensor.sensor = sensor;
        e.csensor.data[0] = x;
        e.csensor.data[1] = y;
        e.csensor.data[2] = z;
        return e;
    };
    events.HandleSdlEvent(sensorEvent(SDL_SENSOR_GYRO, 0.5f, -1, 2));
    events.HandleSdlEvent(sensorEvent(SDL_SENSOR_ACCEL, 0, 9.8f, 0));  // not a turn rate
    AskedStep();
    ExpectVec(rate(), {0.5f, -1, 2});

    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    events.HandleSdlEvent(removed);
    AskedStep();
    SCOPED_TRACE("an unplugged controller stops turning the view");
    ExpectVec(rate(), {});
}

TEST(DeviceToScreen, TheDevicesAxesFollowThePictureRoundTheScreen) {
    // A turn about the device's own right (x) and top (y) edges, seen in each way the picture
    // can stand; about the axis through the screen (z) it is the same in all of them.
    const Vec3 device{1, 2, 3};
    struct Case {
        ScreenTurn turn;
        Vec3 screen;
    };
    for (const Case& c : {Case{ScreenTurn::Portrait, {1, 2, 3}}, Case{ScreenTurn::LandscapeRightUp, {-2, 1, 3}},
                          Case{ScreenTurn::PortraitUpsideDown, {-1, -2, 3}}, Case{ScreenTurn::LandscapeLeftUp, {2, -1, 3}}}) {
        SCOPED_TRACE(static_cast<int>(c.turn));
        ExpectVec(engine::DeviceToScreen(device, c.turn), c.screen);
    }
}

}  // namespace
