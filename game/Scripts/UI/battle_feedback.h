#pragma once

#include "game/Scripts/Enemy/enemy.h"
#include "game/Scripts/Enemy/tank_enemy.h"
#include "game/Scripts/UI/hud_notice.h"
#include "game/Scripts/audio.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"

#include <string>
#include <vector>

// What the HUD tells the player about the fight as it happens: a hit marker and a short notice
// for every unit the player's rockets kill ("Tank destroyed"), and the warnings that leave time
// to act: a tank answering with a rocket (a sound, a marker on the side it fires from, from the
// moment it turns its turret until a little after its launch), and the words that go with the
// drone's icon while a drone comes in.
class BattleFeedback : public engine::Component {
public:
    struct KillNotice {
        // The unit's kind, as its Enemy names it ("Tank").
        std::string kind;
        // The text id of the notice.
        std::string text;

        static void Register(engine::TypeBuilder<KillNotice>& t);
    };

    engine::Ref<HudNotice> notice;
    std::vector<KillNotice> kills;
    // Shown for `hitMarkerSeconds` of scaled time at every kill.
    engine::Ref<engine::GameObject> hitMarker;
    float hitMarkerSeconds = 0.5f;
    // Shown while a tank answers and for `warningHold` seconds after its sequence ends (the
    // rocket's flight); `warningMarker` slides along its strip toward the tank's side and its
    // label points there.
    engine::Ref<engine::GameObject> rocketWarning;
    engine::Ref<engine::Label> warningMarker;
    float warningHold = 4;
    Audio::Clip warningClip;
    // The drone's icon (the drone switches its image on and off) and the words shown with it.
    engine::Ref<engine::UIImage> droneIcon;
    engine::Ref<engine::GameObject> droneText;

    // The win panel's line saying how long the map took: {0} gets the minutes and seconds of
    // game time since the battle began (pauses and adverts left out).
    engine::Ref<Varnelo::Translator::TranslatedText> winTime;

    // A tank's answer is being warned of.
    [[nodiscard]] bool rocketWarned() const;
    // Fills in the win panel's time; wired to the win.
    void ShowWinTime();

    static void Register(engine::TypeBuilder<BattleFeedback>& t);

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    struct Answer {
        engine::Ref<TankEnemy> tank;
        // Seconds since its sequence was last seen running.
        float after = 0;
    };

    void OnKilled(Enemy& enemy);
    void OnAnswer(TankEnemy& tank);
    void UpdateWarning(float dt);
    // Where the view looks from and along, flat.
    [[nodiscard]] bool View(engine::Vec3& position, engine::Vec3& forward) const;

    double _startedAt = 0;
    float _hitMarkerLeft = 0;
    std::vector<Answer> _answers;
};
