// What the page's script hands to the game in the browser: input SDL's web backend does not
// deliver the way the game needs it.
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/scene_manager.h"
#include "engine/math/vec3.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/sensor_event.h"

#include <emscripten.h>
#include <fmt/format.h>

#include <string>

extern "C" {

// A touch the browser cancelled (a system gesture, the page losing the touch): every press
// ends without a click. SDL reports a cancel as an ordinary lift, which would press the
// button under the finger, so the page keeps it from SDL and calls this instead.
EMSCRIPTEN_KEEPALIVE void crosswire_touch_cancel() {
    if (engine::EventSystem* events = engine::EventSystem::Current()) events->ReleaseAll();
}

// The device's rotation rate in radians a second about its own axes (x right, y up, z out of the
// screen, as the page reads them from the browser's motion or orientation events), and the
// screen's turn from upright in degrees counter-clockwise (screen.orientation.angle).
EMSCRIPTEN_KEEPALIVE void crosswire_gyro(float x, float y, float z, int screenAngle) {
    engine::EventSystem* events = engine::EventSystem::Current();
    if (!events) return;
    engine::ScreenTurn turn = engine::ScreenTurn::Portrait;
    switch (((screenAngle % 360) + 360) % 360) {
    case 90: turn = engine::ScreenTurn::LandscapeRightUp; break;
    case 180: turn = engine::ScreenTurn::PortraitUpsideDown; break;
    case 270: turn = engine::ScreenTurn::LandscapeLeftUp; break;
    default: break;
    }
    events->SensorUpdate({engine::SensorSource::Device, engine::DeviceToScreen({x, y, z}, turn)});
}

// What the page (and the browser tests) may read of a running game, as JSON: the scene, the
// screen in pixels, and the active object of that name, if any: its place, where it faces and,
// for an interface element, its rectangle on the screen (pixels, origin bottom-left).
EMSCRIPTEN_KEEPALIVE const char* crosswire_query(const char* name) {
    static std::string out;
    out = fmt::format(R"({{"scene":"{}","screen":[{},{}])", engine::SceneManager::activeScene().name, engine::Screen::width(),
                      engine::Screen::height());
    const engine::GameObject* o = name != nullptr && *name ? engine::GameObject::Find(name) : nullptr;
    if (o != nullptr) {
        const engine::Vec3 p = o->transform()->position();
        const engine::Vec3 f = o->transform()->forward();
        out += fmt::format(R"(,"object":{{"position":[{},{},{}],"forward":[{},{},{}])", p.x, p.y, p.z, f.x, f.y, f.z);
        if (const auto* r = o->GetComponent<engine::RectTransform>()) {
            const engine::UIRect s = r->screenRect();
            out += fmt::format(R"(,"rect":[{},{},{},{}])", s.x, s.y, s.width, s.height);
        }
        out += "}";
    }
    out += "}";
    return out.c_str();
}

}  // extern "C"
