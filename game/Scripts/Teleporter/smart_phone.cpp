/*
 * Builds the phone's map once at start and keeps its place mark current. OnStart tests the scale,
 * then AddTravelPoint copies the template button for each point, hooks up its click, positions it
 * and records the pair in _placed. MarkHere walks _placed, so it reaches only buttons that were
 * recorded. It runs after the build and again at each activation, because the car's travelPoint
 * changes with every trip.
 */
#include "game/Scripts/Teleporter/smart_phone.h"

#include "game/Scripts/Teleporter/car.h"
#include "game/Translator/translated_text.h"

#include "engine/core/game_object.h"
#include "engine/core/instantiate.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

#include <vector>

engine::RectTransform* SmartPhone::canvasRectTransform() const {
    engine::Canvas* c = canvas.get();
    return c ? c->GetComponent<engine::RectTransform>() : nullptr;
}

// Zero doubles as the "no scale" answer, so callers must test for it before using the result. With
// a canvas 600 high and pivots at z -50 and 250, the depth is 300 and the scale 2.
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
        // Called only for its error message: the scale is tested there before the argument, so the
        // null is never used.
        AddTravelPoint(nullptr);
        return;
    }
    const std::vector<TravelPoint*> points = low->gameObject()->GetComponentsInChildren<TravelPoint>();
    for (TravelPoint* point : points) AddTravelPoint(point);
    // Marking has to follow the loop, since MarkHere does nothing while _placed is empty.
    MarkHere();
}

void SmartPhone::OnActivate() { MarkHere(); }

namespace {

// Looks at direct children only and returns the first match, or null.
engine::GameObject* ChildNamed(engine::GameObject& parent, std::string_view name) {
    engine::Transform* t = parent.transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (t->GetChild(i)->gameObject()->name == name) return t->GetChild(i)->gameObject();
    return nullptr;
}

}  // namespace

void SmartPhone::MarkHere() {
    // A car set in the field wins over one found among the parents. With no car, or a car without
    // a place, here is null and every mark is switched off.
    const Car* owner = car ? car.get() : gameObject()->GetComponentInParent<Car>();
    const TravelPoint* here = owner ? owner->travelPoint.get() : nullptr;
    for (const PlacedButton& placed : _placed) {
        engine::GameObject* button = placed.button.get();
        if (engine::GameObject* mark = button ? ChildNamed(*button, "Here") : nullptr)
            mark->SetActive(here && placed.point.get() == here);
    }
}

void SmartPhone::ShowTitle(engine::GameObject& button, const TravelPoint& point) {
    engine::GameObject* name = ChildNamed(button, "Name");
    if (!name) return;
    auto* text = name->GetComponent<Varnelo::Translator::TranslatedText>();
    if (!text || point.title.empty()) {
        // Hidden so that the template's own text does not show on a point without a title.
        name->SetActive(false);
        return;
    }
    // Set before the copy's first activation, which fetches the text.
    text->id = point.title;
    if (auto* rect = name->GetComponent<engine::RectTransform>()) {
        const engine::Vec2 at = point.titleOffset;
        // The pivot is the edge of the text that sits on the offset. An x of -40 gives side 1, so
        // the right edge lies 40 units left; the default {0, -50} gives 0.5, centred below the
        // button.
        const float side = at.x < 0 ? 1.0f : at.x > 0 ? 0.0f : 0.5f;
        rect->set_pivot({side, 0.5f});
        rect->set_anchoredPosition(at);
        if (auto* label = name->GetComponent<engine::Label>())
            label->horizontalAlignment = at.x < 0 ? engine::HorizontalAlignment::Right
                                         : at.x > 0 ? engine::HorizontalAlignment::Left
                                                    : engine::HorizontalAlignment::Center;
    }
}

void SmartPhone::AddTravelPoint(TravelPoint* travelPoint) {
    const float scale = ratio();
    if (scale == 0) {
        // Pivots at the same depth give no scale at all: every button would land at infinity.
        engine::Log::Error("SmartPhone '" + gameObject()->name +
                           "': the map's pivots are missing or at the same z, no travel buttons placed");
        return;
    }
    // Tested after the scale, because OnStart relies on a null argument still reaching the error
    // above.
    if (!travelPoint) return;
    engine::Button* button = CreateButton();
    if (!button) return;
    // The listener holds a Ref and reads it at click time; if it yields null, the click raises
    // nothing.
    engine::Ref<TravelPoint> point = travelPoint;
    button->onClick.AddListener(
        [this, point] {
            if (TravelPoint* p = point.get()) onButtonClick.Invoke(p);
        },
        id());
    // The position is relative to the point's parent, so map coordinates start at the lower-left
    // corner. Subtracting half the area moves the origin to the centre: at scale 2 on an 800 by
    // 600 area, local x 100 and z 150 land at (-200, 0).
    const engine::Vec3 local = travelPoint->transform()->localPosition();
    const engine::UIRect area = canvasRectTransform()->rect();
    button->transform()->set_localPosition(
        {local.x * scale - area.width / 2, local.z * scale - area.height / 2, 0});
    ShowTitle(*button->gameObject(), *travelPoint);
    _placed.push_back({button->gameObject(), travelPoint});
    button->gameObject()->SetActive(true);
}

engine::Button* SmartPhone::CreateButton() {
    engine::Transform* holder = travelButtons.get();
    if (!holder || holder->childCount() == 0) {
        engine::Log::Error("SmartPhone '" + gameObject()->name + "' has no button template under its travelButtons");
        return nullptr;
    }
    // Copies join the template's own holder, so child 0 must stay the template for later calls.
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
        .Field("car", &SmartPhone::car)
        .EntryPoint("AddTravelPoint", &SmartPhone::AddTravelPoint);
}

CROSSWIRE_REGISTER(SmartPhone)
