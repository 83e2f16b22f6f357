/*
 * Registers TravelPoint's four fields by name: Car reads path and location, SmartPhone reads title
 * and titleOffset.
 */
#include "game/Scripts/Teleporter/travel_point.h"

void TravelPoint::Register(engine::TypeBuilder<TravelPoint>& t) {
    t.Name("TravelPoint")
        .Field("path", &TravelPoint::path)
        .Field("location", &TravelPoint::location)
        .Field("title", &TravelPoint::title)
        .Field("titleOffset", &TravelPoint::titleOffset);
}

CROSSWIRE_REGISTER(TravelPoint)
