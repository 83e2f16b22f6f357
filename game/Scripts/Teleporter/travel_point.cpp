#include "game/Scripts/Teleporter/travel_point.h"

void TravelPoint::Register(engine::TypeBuilder<TravelPoint>& t) {
    t.Name("TravelPoint").Field("path", &TravelPoint::path).Field("location", &TravelPoint::location);
}

CROSSWIRE_REGISTER(TravelPoint)
