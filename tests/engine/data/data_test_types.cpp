/*
 * Gives the test types their names in content files and the bodies of the calls the tests watch.
 * Each Register function ties a string, as a JSON file spells it, to a member; a member left out,
 * such as Receiver's hits or Tuning's boosts, is runtime state. Receiver and Tracer append to one
 * shared journal, from which the tests read the order of calls.
 */
#include "tests/engine/data/data_test_types.h"

namespace datatest {

// Built on the first call and then shared by the whole process, so entries outlast a test until
// one clears them.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

int Stats::total = 0;

// A record inside Vehicle's wheels, not a component of its own, hence no CROSSWIRE_REGISTER after
// it.
void Wheel::Register(engine::TypeBuilder<Wheel>& t) {
    t.Name("Wheel").Field("pivot", &Wheel::pivot).Field("radius", &Wheel::radius).Field("steer", &Wheel::steer);
}

void Receiver::Ping() {
    ++hits;
    Journal().push_back(label + ".Ping");
}
// Keeps the first four characters of the six-decimal text: 2.5 becomes "2.500000" and is logged as
// "2.50".
void Receiver::SetFloat(float v) {
    lastFloat = v;
    Journal().push_back(label + ".SetFloat " + std::to_string(v).substr(0, 4));
}
void Receiver::Say(const std::string& text) {
    lastText = text;
    Journal().push_back(label + ".Say " + text);
}
// Writes nothing to the journal; a test has to look at lastObject.
void Receiver::Point(engine::GameObject* o) { lastObject = o; }

void Receiver::Register(engine::TypeBuilder<Receiver>& t) {
    t.Name("Receiver")
        .Field("label", &Receiver::label)
        .EntryPoint("Ping", &Receiver::Ping)
        .EntryPoint("SetFloat", &Receiver::SetFloat)
        .EntryPoint("Say", &Receiver::Say)
        .EntryPoint("Point", &Receiver::Point);
}
CROSSWIRE_REGISTER(Receiver)

void Vehicle::Register(engine::TypeBuilder<Vehicle>& t) {
    // runtimeCounter is left out on purpose, as the tests check that copies do not carry it.
    // heading goes through its getter and setter because the value behind it is private.
    t.Name("Vehicle")
        .Field("speed", &Vehicle::speed)
        .Field("gears", &Vehicle::gears)
        .Field("label", &Vehicle::label)
        .Field("size", &Vehicle::size)
        .Field("offset", &Vehicle::offset)
        .Field("tilt", &Vehicle::tilt)
        .Field("mode", &Vehicle::mode)
        .Field("wheels", &Vehicle::wheels)
        .Field("passengers", &Vehicle::passengers)
        .Field("receiver", &Vehicle::receiver)
        .Field("target", &Vehicle::target)
        .Field("note", &Vehicle::note)
        .Field("onSpeed", &Vehicle::onSpeed)
        .Field("onHorn", &Vehicle::onHorn)
        .Property("heading", &Vehicle::heading, &Vehicle::set_heading);
}
CROSSWIRE_REGISTER(Vehicle)

void Truck::Register(engine::TypeBuilder<Truck>& t) { t.Name("Truck").Base<Vehicle>().Field("load", &Truck::load); }
CROSSWIRE_REGISTER(Truck)

void Tracer::OnCreate() { Journal().push_back(label + ".Create"); }
// The label is read when the hook runs, so a label changed before activation shows in the entry.
void Tracer::OnActivate() { Journal().push_back(label + ".Activate"); }
void Tracer::OnDeactivate() { Journal().push_back(label + ".Deactivate"); }
void Tracer::OnDestroy() { Journal().push_back(label + ".Destroy"); }
void Tracer::Register(engine::TypeBuilder<Tracer>& t) { t.Name("Tracer").Field("label", &Tracer::label).Field("id", &Tracer::id); }
CROSSWIRE_REGISTER(Tracer)

void Stats::Register(engine::TypeBuilder<Stats>& t) { t.Name("Stats").StaticEntryPoint("Count", &Stats::Count); }
CROSSWIRE_REGISTER(Stats)

void Tuning::Register(engine::TypeBuilder<Tuning>& t) {
    t.Name("Tuning")
        .Field("gain", &Tuning::gain)
        .Field("steps", &Tuning::steps)
        .Field("mode", &Tuning::mode)
        .EntryPoint("Boost", &Tuning::Boost);
}
CROSSWIRE_REGISTER(Tuning)

void Relay::Register(engine::TypeBuilder<Relay>& t) {
    // With Fire callable and onFire listed, a relay's file can name a relay as listener, even
    // itself.
    t.Name("Relay").Field("onFire", &Relay::onFire).EntryPoint("Fire", &Relay::Fire);
}
CROSSWIRE_REGISTER(Relay)

}  // namespace datatest
