// The car, its phone map and a trip through a headless scene: the HUD, the car's animations,
// the phone's canvas and three travel points come from the fixture data; the keyboard presses
// "Use" as a finger would and the animations' events call the car back.
#include "tests/game/game_fixture.h"

#include "game/Scripts/Player/camera_controller.h"
#include "game/Scripts/Player/player.h"
#include "game/Scripts/Teleporter/car.h"
#include "game/Scripts/Teleporter/smart_phone.h"
#include "game/Scripts/Teleporter/travel_point.h"
#include "game/Scripts/UI/eyes_axis.h"
#include "game/Scripts/Vehicle/ai.h"
#include "game/Scripts/Vehicle/vehicle.h"
#include "game/TAP/taker.h"
#include "game/UIInputSystem/u_input.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/data/asset.h"
#include "engine/data/scene_file.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/content_path.h"
#include "engine/render/camera.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/input_simulator.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::InputSimulator;
using engine::Vec3;
using Varnelo::UIInputSystem::UInput;

// Loads the fixture's car scene and keeps pointers to the objects the tests watch. The player is
// not part of that scene: a test calls Begin for one on foot beside the car, or Seat for one
// already inside. A trip is then started by clicking a map button, where index 0 is Start, 1 is
// Ridge and 2 is Nowhere, and time is stepped on until the animations' events have moved the car
// and the player along.
class CarTest : public game_testing::GameFixture {
protected:
    CarTest() {
        // The fixture scene first, the shipped sound channels behind it.
        std::vector<std::filesystem::path> roots = engine::ContentPath::DefaultRoots();
        roots.insert(roots.begin(), game_testing::FixtureRoot());
        engine::Assets::SetRoots(roots);
        modules = engine::Runtime::Install(*engine);
        engine::SceneFile::Load(game_testing::FixtureRoot() / "Scenes/Car.json");
        carObject = GameObject::Find("Car");
        car = carObject->GetComponent<Car>();
        animator = carObject->GetComponent<engine::Animator>();
        phone = GameObject::Find("Phone")->GetComponent<SmartPhone>();
        buttons = GameObject::Find("Buttons")->transform();
        start = GameObject::Find("Start")->GetComponent<TravelPoint>();
        ridge = GameObject::Find("Ridge")->GetComponent<TravelPoint>();
        nowhere = GameObject::Find("Nowhere")->GetComponent<TravelPoint>();
        marker = GameObject::Find("Marker");
        // Both events are recorded from the start, so a test can check by the lists' sizes that
        // boarding and leaving were each reported once.
        car->onPlayerInside.AddListener([this](Player* p) { inside.push_back(p); });
        car->onPlayerExit.AddListener([this](Player* p) { exited.push_back(p); });
    }

    // A player on foot beside the car, as the map has one.
    Player* MakePlayer(Vec3 position) {
        // Stays inactive until the hand and the camera controller are set, so its components do
        // not come alive half wired.
        GameObject* body = MakeInactive("Player");
        body->tag = "Player";
        body->transform()->set_position(position);
        body->AddComponent<engine::CapsuleCollider>();
        // Keeps the physics from tipping the capsule over.
        body->AddComponent<engine::RigidBody>()->freezeRotation = true;
        GameObject* view = Make("View", body);
        view->transform()->set_localPosition({0, 1.6f, 0});
        view->AddComponent<engine::Camera>();
        auto* look = view->AddComponent<CameraController>();
        GameObject* hand = Make("Hand", view);
        body->AddComponent<Taker>()->hand = hand->transform();
        auto* p = body->AddComponent<Player>();
        p->set_cameraController(look);
        body->SetActive(true);
        return p;
    }
    // The step is the one in which the phone measures its pivots and places the map's buttons. A
    // test that moves a pivot or expects an error from the phone must do so before calling this.
    void Begin() {
        player = MakePlayer({-3, 0, 0});
        Step();
    }
    // The key goes down and up in separate steps, so the game sees a press and then a release.
    // Leaving the car hangs on the release.
    void PressUse() {
        InputSimulator::KeyDown(SDLK_e);
        Step();
        InputSimulator::KeyUp(SDLK_e);
        Step();
    }
    // A control counts as shown while its image is enabled; a missing image counts as hidden.
    static bool Shown(engine::UIImage* image) { return image && image->enabled(); }
    static bool UseShown() { return Shown(UInput::GetButtonComponent<engine::UIImage>("Use")); }
    static bool DragShown() { return Shown(UInput::GetAxisComponent<engine::UIImage>("DragArea")); }
    static std::string EyesState() { return UInput::GetAxisComponent<engine::Animator>("Eyes")->currentState(); }
    // The copies made from the template, in the holder's order.
    std::vector<engine::Button*> MapButtons() const {
        std::vector<engine::Button*> out;
        // Starts at 1 because child 0 is the inactive template the copies are made from.
        for (int i = 1; i < buttons->childCount(); ++i)
            out.push_back(buttons->GetChild(i)->gameObject()->GetComponent<engine::Button>());
        return out;
    }
    static std::vector<engine::AudioSource*> LoopingSounds() {
        std::vector<engine::AudioSource*> out;
        // The motor is found as a looping source. One already marked for destruction is passed
        // over, so a sound waiting to be removed does not count as running.
        for (engine::AudioSource* s : engine::FindObjectsOfType<engine::AudioSource>())
            if (s->loop && !s->gameObject()->destroyPending()) out.push_back(s);
        return out;
    }
    // Needs Begin first, since the player is null until then.
    bool Ignored(const char* part) const {
        return engine::Physics::GetIgnoreCollision(player->GetComponent<engine::Collider>(),
                                                   GameObject::Find(part)->GetComponent<engine::Collider>());
    }
    // Boarded and seated: the phone is up and "Use" now leaves the car.
    void Seat() {
        Begin();
        // Calls the car directly, so boarding needs neither a key press nor a player who faces the
        // car.
        car->OnUse(player);
        // Long enough for the boarding animation's event to seat the player: after 0.5 seconds the
        // player is still boarding, after 1.1 seated.
        StepSeconds(1.1f);
        ASSERT_TRUE(car->entered());
    }

    engine::RuntimeModules modules;
    GameObject* carObject = nullptr;
    Car* car = nullptr;
    engine::Animator* animator = nullptr;
    SmartPhone* phone = nullptr;
    engine::Transform* buttons = nullptr;
    TravelPoint* start = nullptr;
    TravelPoint* ridge = nullptr;
    TravelPoint* nowhere = nullptr;
    GameObject* marker = nullptr;
    // Null until Begin has run.
    Player* player = nullptr;
    std::vector<Player*> inside;
    std::vector<Player*> exited;
};

TEST_F(CarTest, TheMapPlacesOneButtonPerTravelPointByTheRatioOfItsPivots) {
    Begin();
    // Pivots 960 apart in z over a canvas 1920 high.
    EXPECT_FLOAT_EQ(phone->ratio(), 2);
    const std::vector<engine::Button*> placed = MapButtons();
    ASSERT_EQ(placed.size(), 3u) << "one per travel point, the template kept apart";
    EXPECT_FALSE(buttons->GetChild(0)->gameObject()->activeSelf()) << "the template stays as it was";
    struct Case {
        const char* point;
        Vec3 at;
    };
    // x * 2 - 540, z * 2 - 960.
    const Case cases[] = {{"Start (100, 0, 50)", {-340, -860, 0}},
                          {"Ridge (300, 0, 700)", {60, 440, 0}},
                          {"Nowhere (500, 0, 200)", {460, -560, 0}}};
    // World x and z become the button's x and y. For Ridge at (300, 0, 700) that is 300 * 2 - 540
    // = 60 and 700 * 2 - 960 = 440, where 960 is half the canvas height and so puts the origin
    // halfway up.
    for (size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(cases[i].point);
        EXPECT_EQ(placed[i]->transform()->localPosition(), cases[i].at);
        EXPECT_TRUE(placed[i]->gameObject()->activeSelf());
    }
    // A click raises the button's own point, which the scene hands to the car.
    placed[1]->onClick.Invoke();
    EXPECT_EQ(car->travelPoint.get(), ridge);
    // Nobody has boarded in this test; the click alone chooses the point and marks the trip as
    // begun.
    EXPECT_TRUE(car->isTravel());
}

// Each place's button carries its translated name where its point puts it (the text ending there
// to the left, centred below), a point without a title shows none, and only the place the car
// stands at wears the "Here" mark, the next boarding after a trip moving it.
TEST_F(CarTest, TheMapNamesEachPlaceAndMarksWhereTheCarIs) {
    Begin();
    const std::vector<engine::Button*> placed = MapButtons();
    ASSERT_EQ(placed.size(), 3u);
    // Looks through inactive children too, as the "Here" mark is inactive on the places where the
    // car is not.
    const auto child = [](engine::Button* b, const char* name) {
        engine::Transform* t = b->transform();
        for (int i = 0; i < t->childCount(); ++i)
            if (t->GetChild(i)->gameObject()->name == name) return t->GetChild(i)->gameObject();
        // The cast gives both returns the same type, which a lambda without a declared return type
        // requires.
        return static_cast<GameObject*>(nullptr);
    };
    struct Case {
        const char* text;  // empty: no name shown
        engine::Vec2 at;
        engine::HorizontalAlignment alignment;
        float pivotX;
    };
    // With a pivot of 1 the text's right edge sits at -42, so a longer name grows away from the
    // button. With 0.5 the name spreads evenly about the button's middle, 50 below it.
    const Case cases[] = {{"Лагерь", {-42, 0}, engine::HorizontalAlignment::Right, 1},
                          {"Хребет", {0, -50}, engine::HorizontalAlignment::Center, 0.5f},
                          {"", {}, {}, 0}};
    for (size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(i);
        GameObject* name = child(placed[i], "Name");
        ASSERT_TRUE(name);
        // The untitled point still has its name object, but switched off.
        if (!*cases[i].text) {
            EXPECT_FALSE(name->activeInHierarchy());
            continue;
        }
        ASSERT_TRUE(name->activeInHierarchy());
        EXPECT_EQ(name->GetComponent<engine::Label>()->text(), cases[i].text);
        EXPECT_EQ(name->GetComponent<engine::Label>()->horizontalAlignment, cases[i].alignment);
        auto* rect = name->GetComponent<engine::RectTransform>();
        EXPECT_EQ(rect->anchoredPosition(), cases[i].at);
        EXPECT_FLOAT_EQ(rect->pivot().x, cases[i].pivotX);
    }
    const auto marked = [&] {
        std::vector<bool> out;
        for (engine::Button* b : placed) out.push_back(child(b, "Here")->activeSelf());
        return out;
    };
    EXPECT_EQ(marked(), (std::vector<bool>{true, false, false})) << "the car starts at Start";
    placed[1]->onClick.Invoke();
    GameObject* phoneObject = phone->gameObject();
    // Hiding and showing the phone does what the next boarding would. No time is stepped, so the
    // car has not moved yet: the mark follows the travel point chosen by the click.
    phoneObject->SetActive(false);
    phoneObject->SetActive(true);
    EXPECT_EQ(marked(), (std::vector<bool>{false, true, false})) << "shown again after the trip to the ridge";
}

TEST_F(CarTest, PivotsAtTheSameDepthPlaceNoButtonsAndSaySo) {
    // Brings the upper pivot to the other one's depth. The ratio divides the canvas height by the
    // pivots' distance in z, which is now 0, so it stays 0 and no copies of the template are made.
    GameObject::Find("UpRight")->transform()->set_position({540, 0, 0});
    // Announced before Begin, because the phone logs the error during the step taken there.
    ExpectError("at the same z");
    Begin();
    EXPECT_EQ(phone->ratio(), 0);
    EXPECT_TRUE(MapButtons().empty());
}

TEST_F(CarTest, BoardingSeatsThePlayerAndTiltsTheViewToThePhone) {
    Begin();
    car->OnUse(player);
    // Everything down to the next time step is in force as soon as OnUse returns, so the player
    // cannot move or press Use again while the animation runs.
    EXPECT_FALSE(player->canUse);
    EXPECT_FALSE(player->canMove());
    EXPECT_FALSE(player->canRotate);
    EXPECT_EQ(player->transform()->parent(), carObject->transform());
    // A kinematic body is not pushed about by forces or contacts, so it can be carried along as
    // the car's child.
    EXPECT_TRUE(player->rigidbody()->isKinematic);
    EXPECT_EQ(player->car.get(), car);
    // Without this the player's capsule and the car's colliders would push each other apart once
    // they overlap at the seat.
    EXPECT_TRUE(Ignored("Car"));
    EXPECT_TRUE(Ignored("Door")) << "every collider of the car";
    EXPECT_EQ(animator->currentState(), "GoToCar");
    EXPECT_FALSE(car->entered());
    EXPECT_TRUE(DragShown());

    StepSeconds(0.5f);
    EXPECT_TRUE(inside.empty()) << "still boarding";
    EXPECT_GT(player->cameraController()->rotation().x, 5.0f) << "the view pitches down";
    StepSeconds(0.6f);
    EXPECT_TRUE(car->entered());
    EXPECT_FALSE(DragShown()) << "dragging no longer turns the view";
    EXPECT_TRUE(UseShown()) << "Use now leaves the car";
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0], player);
    const Vec3 seat = GameObject::Find("Seat")->transform()->position();
    EXPECT_LT((player->transform()->position() - seat).magnitude(), 0.1f);
}

TEST_F(CarTest, ReleasingUseWhileSeatedLetsThePlayerOutWhereTheCarStands) {
    Seat();
    const Vec3 carAt = carObject->transform()->position();
    PressUse();
    EXPECT_EQ(animator->currentState(), "CloseSmart");
    EXPECT_FALSE(UseShown());
    // The phone is put away in the same CloseSmart state before a trip. With no trip chosen, the
    // car goes on to OutOfCar instead of a blink.
    EXPECT_FALSE(car->isTravel());
    StepSeconds(0.5f);
    EXPECT_EQ(animator->currentState(), "OutOfCar");
    EXPECT_EQ(EyesState(), "Open") << "no blink without a trip";
    // Runs OutOfCar far enough for its event to hand the player back; the checks that follow undo
    // one by one what boarding set.
    StepSeconds(1.0f);
    EXPECT_EQ(car->controller(), nullptr);
    EXPECT_FALSE(car->entered());
    EXPECT_TRUE(player->canUse);
    EXPECT_TRUE(player->canMove());
    EXPECT_TRUE(player->canRotate);
    EXPECT_EQ(player->transform()->parent(), nullptr);
    EXPECT_FALSE(player->rigidbody()->isKinematic);
    EXPECT_EQ(player->car.get(), nullptr);
    EXPECT_TRUE(DragShown());
    EXPECT_TRUE(Ignored("Car")) << "the player can walk through the car afterwards";
    ASSERT_EQ(exited.size(), 1u);
    EXPECT_EQ(exited[0], player);
    EXPECT_EQ(carObject->transform()->position(), carAt);
    EXPECT_TRUE(start->location->activeSelf());
}

TEST_F(CarTest, ATripJumpsWhileTheEyesAreShutThenDrivesTheDestinationsPath) {
    Seat();
    AI* driver = carObject->GetComponent<AI>();
    Vehicle* vehicle = carObject->GetComponent<Vehicle>();
    MapButtons()[1]->onClick.Invoke();
    EXPECT_TRUE(car->isTravel());
    EXPECT_TRUE(vehicle->isGo);
    EXPECT_FALSE(start->location->activeSelf()) << "the departure is hidden at once";
    EXPECT_FALSE(ridge->location->activeSelf()) << "the destination only behind the blink";
    EXPECT_FALSE(UseShown());
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_EQ(animator->currentState(), "CloseSmart");
    // The motor is a looping source hung under the car, so it travels along when the car jumps.
    ASSERT_NE(car->jobSource(), nullptr);
    EXPECT_TRUE(car->jobSource()->loop);
    EXPECT_EQ(car->jobSource()->transform()->parent(), carObject->transform());
    EXPECT_EQ(player->car.get(), car) << "the drone holds back while the player rides";

    const Vec3 before = carObject->transform()->position();
    // By now the phone is away and the blink has begun, but the eyes are not shut yet, so neither
    // the car nor the destination may have changed.
    StepSeconds(0.5f);
    EXPECT_EQ(EyesState(), "Blink");
    EXPECT_FLOAT_EQ(car->focusAngle(), 0);
    EXPECT_EQ(carObject->transform()->position(), before) << "not before the eyes are shut";
    EXPECT_FALSE(ridge->location->activeSelf());

    // Carries the blink past the moment the eyes shut. The jump falls between 0.5 and 0.62 seconds
    // after the click.
    StepSeconds(0.12f);
    const engine::Transform* arrival = GameObject::Find("R0")->transform();
    // Allows for a short drive, as the car may already have left the path's first point.
    EXPECT_LT((carObject->transform()->position() - arrival->position()).magnitude(), 0.5f);
    EXPECT_TRUE(ridge->location->activeSelf());
    EXPECT_FALSE(start->location->activeSelf());
    EXPECT_TRUE(marker->activeSelf()) << "the marker is switched on at the new place";
    EXPECT_EQ(driver->target.get(), ridge->path.get());
    EXPECT_TRUE(vehicle->isGo);
    // The car has to take its listener off once it has jumped; left there, a later blink would
    // move the car again.
    EXPECT_EQ(EyesAxis::onClose.count(), 0u) << "each blink moves the car once";
    EXPECT_EQ(car->controller(), player);

    // Takes the place of the driver's report that the path has ended.
    car->StopTravel();
    EXPECT_FALSE(car->isTravel());
    EXPECT_EQ(animator->currentState(), "OutOfCar");
    EXPECT_FALSE(marker->activeSelf());
    Step();
    EXPECT_TRUE(LoopingSounds().empty()) << "the motor stops with the trip";
    StepSeconds(1.0f);
    EXPECT_EQ(player->transform()->parent(), nullptr);
    EXPECT_EQ(player->car.get(), nullptr);
    ASSERT_EQ(exited.size(), 1u);
}

// The driver keeps reporting the end of the path while the car stands on it; the next ride
// must not be ended by those reports.
TEST_F(CarTest, TheEndOfTheLastPathHeardAgainDoesNotEndTheNextBoarding) {
    Seat();
    MapButtons()[1]->onClick.Invoke();
    StepSeconds(0.7f);
    car->StopTravel();
    StepSeconds(1.2f);
    ASSERT_EQ(player->transform()->parent(), nullptr);
    ASSERT_EQ(exited.size(), 1u);

    // A late report with the car empty. The trip is already over, so it must not play OutOfCar or
    // raise the exit event a second time.
    car->StopTravel();
    StepSeconds(1.2f);
    EXPECT_EQ(exited.size(), 1u) << "nobody to let out";
    car->OnUse(player);
    Step();
    // The same report during boarding. Taken as the end of a trip it would cut GoToCar short and
    // put the player out again.
    car->StopTravel();
    EXPECT_EQ(animator->currentState(), "GoToCar");
    StepSeconds(1.1f);
    // And once more with the player seated but no destination chosen, when the car has to wait for
    // the map or for Use.
    car->StopTravel();
    StepSeconds(1.2f);
    EXPECT_TRUE(car->entered()) << "still seated, the phone up";
    EXPECT_EQ(player->transform()->parent(), carObject->transform());
    EXPECT_EQ(exited.size(), 1u);
}

TEST_F(CarTest, ChoosingTheDestinationTheCarStandsAtShowsItAgainAtThePathStart) {
    Seat();
    // Departure and destination are one location here, so hiding and showing act on the same
    // object. It goes off at the click and must come back on behind the blink; hiding it after
    // showing it would leave the place empty.
    MapButtons()[0]->onClick.Invoke();
    EXPECT_FALSE(start->location->activeSelf());
    StepSeconds(0.65f);
    EXPECT_TRUE(start->location->activeSelf());
    // The car does not stay where it stood but is set to the first point of Start's path.
    EXPECT_LT((carObject->transform()->position() - GameObject::Find("S0")->transform()->position()).magnitude(), 0.5f);
}

TEST_F(CarTest, ASecondTapOnTheMapLeavesOneMotorSound) {
    Seat();
    MapButtons()[1]->onClick.Invoke();
    Step();
    // The trip is already under way, so this click must not leave a second motor running beside
    // the first.
    MapButtons()[1]->onClick.Invoke();
    Step();
    EXPECT_EQ(LoopingSounds().size(), 1u);
    StepSeconds(0.7f);
    // No listener remains from either click, so the next blink cannot jump the car again.
    EXPECT_EQ(EyesAxis::onClose.count(), 0u);
    EXPECT_TRUE(ridge->location->activeSelf());
    car->StopTravel();
    Step();
    // A motor that the car had lost track of at the second click would still be looping here.
    EXPECT_TRUE(LoopingSounds().empty());
}

TEST_F(CarTest, StoppingATripWhoseMotorSoundIsGoneDoesNothingMore) {
    Seat();
    MapButtons()[1]->onClick.Invoke();
    // Removes the motor without the car's knowledge, so StopTravel meets a source that is already
    // gone and must still let the player out.
    engine::Destroy(car->jobSource()->gameObject());
    Step();
    car->StopTravel();
    Step();
    EXPECT_EQ(animator->currentState(), "OutOfCar");
    EXPECT_TRUE(LoopingSounds().empty());
}

TEST_F(CarTest, ADestinationWithoutPathPointsEndsTheTripInsteadOfHoldingTheCar) {
    Seat();
    const Vec3 before = carObject->transform()->position();
    MapButtons()[2]->onClick.Invoke();
    // Announced before the eyes shut, since the car asks for the first path point at that moment.
    ExpectError("has no path points");
    StepSeconds(0.65f);
    // With no point to jump to, the car ends the trip by itself just as an arrival would: the
    // player gets out, the motor stops and the blink listener is removed, while the car stays
    // where it was.
    EXPECT_FALSE(car->isTravel());
    EXPECT_EQ(animator->currentState(), "OutOfCar");
    EXPECT_EQ(EyesAxis::onClose.count(), 0u);
    EXPECT_EQ(carObject->transform()->position(), before);
    EXPECT_TRUE(LoopingSounds().empty());
    StepSeconds(1.0f);
    // Without that ending the player would stay the car's child, unable to move, waiting for an
    // arrival that cannot come.
    EXPECT_EQ(player->transform()->parent(), nullptr);
    EXPECT_EQ(player->car.get(), nullptr);
}

}  // namespace
