/*
 * Listens to the static kill and answer actions while active and turns them into HUD changes. A
 * kill shows the hit marker and looks up a notice by the unit's kind. An answer adds the tank to a
 * list that OnFrame ages through UpdateWarning; the warning panel shows while that list has
 * entries, and its marker follows the oldest one. OnFrame also times the hit marker and keeps the
 * drone's words in step with its icon.
 */
#include "game/Scripts/UI/battle_feedback.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* kPlayerTag = "Player";
// Half the width the warning's marker slides over, canvas units.
constexpr float kStripHalfWidth = 420;
// Directions within this many degrees of the view count as ahead.
constexpr float kAheadDegrees = 20;
// Answers followed at once; more tanks answering than this share the marker of the first.
constexpr size_t kMaxAnswers = 8;
}  // namespace

void BattleFeedback::OnActivate() {
    _answers.reserve(kMaxAnswers);
    Enemy::onKilled.Add(this, &BattleFeedback::OnKilled);
    TankEnemy::onAnswer.Add(this, &BattleFeedback::OnAnswer);
}

// The actions are static and do not belong to this component, so they would go on calling it if it
// were not removed.
void BattleFeedback::OnDeactivate() {
    Enemy::onKilled.Remove(this, &BattleFeedback::OnKilled);
    TankEnemy::onAnswer.Remove(this, &BattleFeedback::OnAnswer);
}

void BattleFeedback::OnKilled(Enemy& enemy) {
    if (engine::GameObject* marker = hitMarker.get()) {
        marker->SetActive(true);
        // A kill while the marker is up restarts the time and does not add to it.
        _hitMarkerLeft = hitMarkerSeconds;
    }
    HudNotice* shown = notice.get();
    if (!shown) return;
    // The first entry with the kind wins; a kind not in the list gets the marker but no notice.
    for (const KillNotice& k : kills)
        if (k.kind == enemy.kind()) {
            shown->Show(k.text);
            return;
        }
}

void BattleFeedback::OnAnswer(TankEnemy& tank) {
    // A tank already followed only has its hold restarted, with no second entry and no second
    // sound.
    for (Answer& a : _answers)
        if (a.tank.get() == &tank) {
            a.after = 0;
            return;
        }
    // With the list full, a further tank is neither followed nor sounded.
    if (_answers.size() >= kMaxAnswers) return;
    _answers.push_back({engine::Ref<TankEnemy>(&tank), 0});
    if (warningClip) Audio::PlayItOnce(warningClip, Audio::ClipType::Voice);
}

void BattleFeedback::OnStart() { _startedAt = engine::Time::time(); }

void BattleFeedback::ShowWinTime() {
    Varnelo::Translator::TranslatedText* text = winTime.get();
    if (!text) return;
    // Rounded to the nearest second before the split, so 59.6 gives 1:00, and 125.4 gives 2:05.
    // Minutes are not carried into hours: 3725 seconds read 62:05.
    const long seconds = std::lround(std::max(0.0, engine::Time::time() - _startedAt));
    text->SetValue(fmt::format("{}:{:02}", seconds / 60, seconds % 60));
}

bool BattleFeedback::rocketWarned() const { return !_answers.empty(); }

bool BattleFeedback::View(engine::Vec3& position, engine::Vec3& forward) const {
    const engine::Transform* view = nullptr;
    if (engine::Camera* camera = engine::Camera::main()) view = camera->transform();
    if (!view) {
        // With no main camera the player's own transform stands in for the view.
        engine::GameObject* player = engine::GameObject::FindWithTag(kPlayerTag);
        if (!player) return false;
        view = player->transform();
    }
    position = view->position();
    forward = view->forward();
    // Height is dropped, so looking up or down does not change the side. A view straight up or
    // down leaves almost no flat direction, and the result is then false.
    forward.y = 0;
    return forward.magnitude() > 0.0001f;
}

void BattleFeedback::UpdateWarning(float dt) {
    std::erase_if(_answers, [dt](Answer& a) {
        TankEnemy* tank = a.tank.get();
        // A tank that is gone leaves the list at once, without the hold.
        if (!tank) return true;
        // The hold counts only from the end of the sequence: while the tank fires, the count is
        // kept at 0.
        if (tank->firing()) a.after = 0;
        else a.after += dt;
        return false;
    });
    std::erase_if(_answers, [this](const Answer& a) { return a.after > warningHold; });
    engine::GameObject* panel = rocketWarning.get();
    if (!panel) return;
    // Done before the checks below, so the panel still shows when there is no marker or no view to
    // point it with.
    if (panel->activeSelf() != !_answers.empty()) panel->SetActive(!_answers.empty());
    engine::Label* marker = warningMarker.get();
    engine::Vec3 from;
    engine::Vec3 forward;
    if (_answers.empty() || !marker || !View(from, forward)) return;
    // The first pass above has just dropped entries without a tank, so this one has its tank. When
    // the oldest entry expires, the marker turns to the next.
    engine::Vec3 to = _answers.front().tank->transform()->position() - from;
    to.y = 0;
    if (to.magnitude() < 0.0001f) return;
    // Positive to the right: the view's forward turned onto the tank about the up axis.
    const float angle = engine::Mathf::Rad2Deg * std::atan2(forward.x * to.z - forward.z * to.x, forward.x * to.x + forward.z * to.z);
    // Looking along +z at a tank on +x, atan2 gets (-1, 0) and gives -90, so the sign is turned to
    // make the right side +90.
    const float right = -angle;
    // Up to 20 degrees either way points up, 160 or more points down, and what lies between points
    // to its side.
    const char* arrow = std::abs(right) <= kAheadDegrees ? "\u25B2" : std::abs(right) >= 180 - kAheadDegrees ? "\u25BC" : right > 0 ? "\u25B6" : "\u25C0";
    if (marker->text() != arrow) marker->set_text(arrow);
    if (auto* rect = marker->GetComponent<engine::RectTransform>()) {
        // 45 degrees gives 0.5 and so 210 units; from 90 on the marker stays at the end of the
        // strip, and a tank behind is told by the arrow.
        const float x = std::clamp(right / 90.0f, -1.0f, 1.0f) * kStripHalfWidth;
        engine::Vec2 at = rect->anchoredPosition();
        if (at.x != x) rect->set_anchoredPosition({x, at.y});
    }
}

void BattleFeedback::OnFrame() {
    const float dt = engine::Time::deltaTime();
    // Entered only while time is left, so the marker is switched off once, on the frame the time
    // runs out.
    if (_hitMarkerLeft > 0) {
        _hitMarkerLeft -= dt;
        if (_hitMarkerLeft <= 0)
            if (engine::GameObject* marker = hitMarker.get()) marker->SetActive(false);
    }
    UpdateWarning(dt);
    if (engine::GameObject* text = droneText.get()) {
        const engine::UIImage* icon = droneIcon.get();
        // A missing icon counts as not shown, which hides the words too.
        const bool shown = icon && icon->enabled();
        if (text->activeSelf() != shown) text->SetActive(shown);
    }
}

void BattleFeedback::KillNotice::Register(engine::TypeBuilder<KillNotice>& t) {
    t.Name("BattleFeedback.KillNotice").Field("kind", &KillNotice::kind).Field("text", &KillNotice::text);
}

void BattleFeedback::Register(engine::TypeBuilder<BattleFeedback>& t) {
    t.Name("BattleFeedback")
        .Field("notice", &BattleFeedback::notice)
        .Field("kills", &BattleFeedback::kills)
        .Field("hitMarker", &BattleFeedback::hitMarker)
        .Field("hitMarkerSeconds", &BattleFeedback::hitMarkerSeconds)
        .Field("rocketWarning", &BattleFeedback::rocketWarning)
        .Field("warningMarker", &BattleFeedback::warningMarker)
        .Field("warningHold", &BattleFeedback::warningHold)
        .Field("warningClip", &BattleFeedback::warningClip)
        .Field("droneIcon", &BattleFeedback::droneIcon)
        .Field("droneText", &BattleFeedback::droneText)
        .Field("winTime", &BattleFeedback::winTime)
        .EntryPoint("ShowWinTime", &BattleFeedback::ShowWinTime);
}

CROSSWIRE_REGISTER(BattleFeedback)
