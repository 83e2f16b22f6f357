#include "game/Scripts/Teleporter/smart_phone.h"

#include "engine/core/game_object.h"
#include "engine/core/instantiate.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

#include <vector>

engine::RectTransform* SmartPhone::canvasRectTransform() const {
    engine::Canvas* c = canvas.get();
    return c ? c->GetComponent<engine::RectTransform>() : nullptr;
}

float SmartPhone::ratio() const {
    const engine::Transform* low = leftDownPivot.get();
    const engine::Transform* high = upRightPivot.get();
    const engine::RectTransform* area = canvasRectTransform();
    if (!low || !high || !area) return 0;
    const float depth = high->position().z - low->position().z;
    if (depth == 0) return 0;
    return area->rect().height / depth;
}

void SmartPhone::OnStart() {
    engine::Transform* low = leftDownPivot.get();
    if (!low) return;
    // Checked once here, so a broken map says so once instead of once per place.
    if (ratio() == 0) {
        AddTravelPoint(nullptr);
        return;
    }
    const std::vector<TravelPoint*> points = low->gameObject()->GetComponentsInChildren<TravelPoint>();
    for (TravelPoint* point : points) AddTravelPoint(point);
}

void SmartPhone::AddTravelPoint(TravelPoint* travelPoint) {
    const float scale = ratio();
    if (scale == 0) {
        // Pivots at the same depth give no scale at all: every button would land at infinity.
        engine::Log::Error("SmartPhone '" + gameObject()->name +
                           "': the map's pivots are missing or at the same z, no travel buttons placed");
        return;
    }
    if (!travelPoint) return;
    engine::Button* button = CreateButton();
    if (!button) return;
    engine::Ref<TravelPoint> point = travelPoint;
    button->onClick.AddListener(
        [this, point] {
            if (TravelPoint* p = point.get()) onButtonClick.Invoke(p);
        },
        id());
    const engine::Vec3 local = travelPoint->transform()->localPosition();
    const engine::UIRect area = canvasRectTransform()->rect();
    button->transform()->set_localPosition(
        {local.x * scale - area.width / 2, local.z * scale - area.height / 2, 0});
    button->gameObject()->SetActive(true);
}

engine::Button* SmartPhone::CreateButton() {
    engine::Transform* holder = travelButtons.get();
    if (!holder || holder->childCount() == 0) {
        engine::Log::Error("SmartPhone '" + gameObject()->name + "' has no button template under its travelButtons");
        return nullptr;
    }
    engine::GameObject* copy = engine::Instantiate(*holder->GetChild(0)->gameObject(), holder);
    return copy ? copy->GetComponent<engine::Button>() : nullptr;
}

void SmartPhone::Register(engine::TypeBuilder<SmartPhone>& t) {
    t.Name("SmartPhone")
        .Field("leftDownPivot", &SmartPhone::leftDownPivot)
        .Field("upRightPivot", &SmartPhone::upRightPivot)
        .Field("travelButtons", &SmartPhone::travelButtons)
        .Field("canvas", &SmartPhone::canvas)
        .Field("onButtonClick", &SmartPhone::onButtonClick)
        .EntryPoint("AddTravelPoint", &SmartPhone::AddTravelPoint);
}

CROSSWIRE_REGISTER(SmartPhone)
