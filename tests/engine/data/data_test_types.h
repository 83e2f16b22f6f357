#pragma once

// Small registered types the data tests load, copy and wire.
#include "engine/data/registry.h"

#include <filesystem>
#include <string>
#include <vector>

namespace datatest {

enum class Mode { Idle, Chase, Flee };
CROSSWIRE_ENUM(Mode, Idle, Chase, Flee)

inline std::filesystem::path Fixtures() { return std::filesystem::path(CROSSWIRE_TESTS_DIR) / "engine/data/fixtures"; }

// Every hook and call, in order, across all test components.
std::vector<std::string>& Journal();

struct Wheel {
    engine::Ref<engine::Transform> pivot;
    float radius = 0.5f;
    bool steer = false;
    static void Register(engine::TypeBuilder<Wheel>& t);
};

class Receiver : public engine::Component {
public:
    std::string label;
    int hits = 0;
    float lastFloat = 0;
    std::string lastText;
    engine::GameObject* lastObject = nullptr;

    void Ping();
    void SetFloat(float v);
    void Say(const std::string& text);
    void Point(engine::GameObject* o);
    static void Register(engine::TypeBuilder<Receiver>& t);
};

class Vehicle : public engine::Component {
public:
    float speed = 10;
    int gears = 5;
    std::string label = "car";
    engine::Vec2 size;
    engine::Vec3 offset;
    engine::Quat tilt;
    Mode mode = Mode::Idle;
    std::vector<Wheel> wheels;
    std::vector<engine::Ref<engine::GameObject>> passengers;
    engine::Ref<Receiver> receiver;
    engine::Ref<engine::GameObject> target;
    std::shared_ptr<engine::TextAsset> note;
    engine::Signal<float> onSpeed;
    engine::Signal<> onHorn;
    // Not serialised: copies start with the constructor's value.
    int runtimeCounter = 7;

    [[nodiscard]] float heading() const { return _heading; }
    void set_heading(float v) { _heading = v; }
    static void Register(engine::TypeBuilder<Vehicle>& t);

private:
    float _heading = 0;
};

class Truck : public Vehicle {
public:
    float load = 0;
    static void Register(engine::TypeBuilder<Truck>& t);
};

// Writes its lifecycle into the journal as "<label>.<Hook>".
class Tracer : public engine::Component {
public:
    std::string label;
    // Game controls have a field of this name; it must not clash with a file's own ids.
    std::string id;
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;
    static void Register(engine::TypeBuilder<Tracer>& t);
};

// A service with static entry points only.
struct Stats {
    static int total;
    static void Count(int n) { total += n; }
    static void Register(engine::TypeBuilder<Stats>& t);
};

class Tuning : public engine::Asset {
public:
    float gain = 1;
    std::vector<int> steps;
    Mode mode = Mode::Idle;
    int boosts = 0;
    void Boost() { ++boosts; }
    static void Register(engine::TypeBuilder<Tuning>& t);
};

// A data asset that passes a signal on: its listeners may name other assets (or itself).
class Relay : public engine::Asset {
public:
    engine::Signal<> onFire;
    int fired = 0;
    void Fire() {
        ++fired;
        onFire.Invoke();
    }
    static void Register(engine::TypeBuilder<Relay>& t);
};

}  // namespace datatest
