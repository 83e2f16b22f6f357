#include "tests/game/battlefield_fixture.h"

#include "game/Scripts/Enemy/enemy.h"
#include "game/Scripts/Enemy/tank_enemy.h"
#include "game/Scripts/Player/player.h"
#include "game/Scripts/Ptyr/bomb.h"
#include "game/Scripts/UI/battle_feedback.h"
#include "game/Scripts/UI/hud_notice.h"
#include "game/Scripts/fpv.h"
#include "game/Translator/translated_text.h"

#include "engine/core/game_object.h"
#include "engine/ui/label.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Varnelo::Translator::TranslatedText;

// The shipped battlefield's HUD telling the player what happens in the fight.
class BattleFeedbackTest : public game_testing::BattlefieldFixture {
protected:
    // A blast of the given kind, as what reaches a target: a plain bomb (the player's rocket), a
    // tank's rocket, or a drone (whose charge is the enemy's, as a tank's rocket is).
    Bomb* Blast(const std::string& kind) {
        engine::GameObject* o = MakeInactive("Blast " + kind);
        if (kind == "drone") o->AddComponent<FPV>();
        Bomb* bomb = o->AddComponent<Bomb>();
        bomb->isTankBullet = kind == "tank" || kind == "drone";
        return bomb;
    }
    HudNotice* Notice() const { return At("HUD/Notice")->GetComponent<HudNotice>(); }
    BattleFeedback* Feedback() const { return At("HUD/Feedback")->GetComponent<BattleFeedback>(); }
    Player* ThePlayer() const { return At("Player")->GetComponent<Player>(); }
};

// Every kill by the player's rockets flashes the hit marker and names what went down, for a
// short while; a tank's rocket hurts no enemy and tells nothing.
TEST_F(BattleFeedbackTest, AKillShowsTheHitMarkerAndNamesTheUnit) {
    struct Case {
        const char* unit;
        const char* notice;
    };
    for (const Case c : {Case{"Tank 1", "TankDestroyed"}, Case{"Carrier 1", "CarrierDestroyed"}, Case{"Soldier 1", "SoldierDown"}}) {
        SCOPED_TRACE(c.unit);
        Enemy* enemy = At(c.unit)->GetComponent<Enemy>();
        enemy->OnBombDetonate(Blast("tank"), {});
        Step();
        EXPECT_FALSE(At("HUD/Feedback/HitMarker")->activeSelf()) << "a tank's rocket killed nothing";

        enemy->OnBombDetonate(Blast("rocket"), {});
        Step();
        EXPECT_TRUE(At("HUD/Feedback/HitMarker")->activeSelf());
        EXPECT_EQ(Notice()->showing(), c.notice);
        StepSeconds(1.0f);
        EXPECT_FALSE(At("HUD/Feedback/HitMarker")->activeSelf()) << "the marker is a flash";
        StepSeconds(3.0f);
        EXPECT_EQ(Notice()->showing(), "") << "the notice is short";
    }
}

// A tank turning to fire is warned of from that moment, ten seconds before its launch, and the
// warning stays through the rocket's flight, then goes.
TEST_F(BattleFeedbackTest, ATanksAnswerIsWarnedOfFromItsTurnUntilAfterTheFlight) {
    TankEnemy* tank = At("Tank 1")->GetComponent<TankEnemy>();
    engine::GameObject* warning = At("HUD/Feedback/RocketWarning");
    EXPECT_FALSE(warning->activeSelf());
    tank->FireTo(ThePlayer()->transform(), 10);
    Step();
    EXPECT_TRUE(warning->activeSelf());
    EXPECT_FALSE(At("HUD/Feedback/RocketWarning/Marker")->GetComponent<engine::Label>()->text().empty());
    StepSeconds(13.0f, 0.05f);
    EXPECT_TRUE(warning->activeSelf()) << "the rocket is still on its way";
    StepSeconds(4.0f, 0.05f);
    EXPECT_FALSE(warning->activeSelf());
}

// The drone's words show exactly while its icon does.
TEST_F(BattleFeedbackTest, TheDroneWarningsWordsFollowItsIcon) {
    auto* icon = At("HUD/DronIcon")->GetComponent<engine::UIImage>();
    for (const bool shown : {true, false, true}) {
        icon->set_enabled(shown);
        Step();
        EXPECT_EQ(At("HUD/Feedback/DroneWarning")->activeSelf(), shown);
    }
}

// The death panel names what killed the player.
TEST_F(BattleFeedbackTest, TheDeathPanelSaysWhatKilled) {
    struct Case {
        const char* blast;
        const char* cause;
    };
    for (const Case c : {Case{"tank", "DeathByTankRocket"}, Case{"drone", "DeathByDrone"}, Case{"rocket", "DeathByBlast"}}) {
        SCOPED_TRACE(c.blast);
        ThePlayer()->OnBombDetonate(Blast(c.blast), {});
        EXPECT_EQ(ThePlayer()->deathCause(), c.cause);
        StepSeconds(3.5f);
        ASSERT_TRUE(At("HUD/LosePanel")->activeSelf());
        EXPECT_EQ(At("HUD/LosePanel/Cause")->GetComponent<TranslatedText>()->id, c.cause);
        EXPECT_FALSE(At("PauseMenu/PauseButton")->activeSelf()) << "nothing shows over the panel";
        EXPECT_FALSE(At("HUD/Notice")->activeSelf()) << "nor through it";
        RestartGame();
    }
}

// The win panel gives the game time the map took, in minutes and seconds.
TEST_F(BattleFeedbackTest, TheWinPanelSaysHowLongTheMapTook) {
    StepSeconds(65.0f, 0.25f);
    // As the win's wiring does: the time, then the panel (which hides the feedback beneath it).
    Feedback()->ShowWinTime();
    At("HUD/WinPanel")->SetActive(true);
    Step();
    EXPECT_FALSE(At("HUD/Feedback")->activeInHierarchy());
    const std::string text = At("HUD/WinPanel/Time")->GetComponent<engine::Label>()->text();
    EXPECT_NE(text.find("1:05"), std::string::npos) << text;
}

}  // namespace
