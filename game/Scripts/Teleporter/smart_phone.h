#pragma once

#include "game/Scripts/Teleporter/travel_point.h"

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/signal.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/ui/canvas.h"

#include <vector>

class Car;

namespace engine {
class Button;
class RectTransform;
}  // namespace engine

// The phone's map: one button per travel point found below the lower-left pivot, placed on the
// canvas where the point lies on the map (world x to canvas x, world z to canvas y, one scale
// from the z extent, the canvas centre as origin). A click raises the button's travel point.
// A template child named "Name" (a translated text) shows the point's title beside its button,
// and one named "Here" marks the button of the place the phone's car stands at.
class SmartPhone : public engine::Component {
public:
    // The map's corners: the lower-left one (smallest world x and z), the travel points' parent,
    // and the opposite one.
    engine::Ref<engine::Transform> leftDownPivot;
    engine::Ref<engine::Transform> upRightPivot;
    // Holder of the buttons; its first child is the template every button is copied from.
    engine::Ref<engine::Transform> travelButtons;
    // Its rectangle is the map's drawing area.
    engine::Ref<engine::Canvas> canvas;
    engine::Signal<TravelPoint*> onButtonClick;
    // The car whose place the map marks; none means the car the phone sits in.
    engine::Ref<Car> car;

    [[nodiscard]] engine::RectTransform* canvasRectTransform() const;
    // Canvas units per world unit; 0 when it cannot be had (no pivots, no canvas, or pivots at
    // the same z, which is reported).
    [[nodiscard]] float ratio() const;

    void AddTravelPoint(TravelPoint* travelPoint);
    // Shows "Here" on the button of the car's place only.
    void MarkHere();

    void OnStart() override;
    void OnActivate() override;

    static void Register(engine::TypeBuilder<SmartPhone>& t);

private:
    struct PlacedButton {
        engine::Ref<engine::GameObject> button;
        engine::Ref<TravelPoint> point;
    };

    engine::Button* CreateButton();
    static void ShowTitle(engine::GameObject& button, const TravelPoint& point);

    std::vector<PlacedButton> _placed;
};
