#include "game/Scripts/Ptyr/gyro_aim.h"

#include "game/Scripts/Settings/settings.h"

#include "engine/math/mathf.h"
#include "engine/math/vec3.h"
#include "engine/ui/event_system.h"

engine::Vec2 GyroAim::Turn(float dt) {
    if (!Settings::gyro()) return {};
    engine::EventSystem* events = engine::EventSystem::Current();
    if (!events) return {};
    events->WantGyro();
    const engine::Vec3 w = events->gyroAngularVelocity();
    const float degrees = dt * engine::Mathf::Rad2Deg;
    // Counter-clockwise about the screen's right axis tips the view up, which is a negative
    // pitch; counter-clockwise about its up axis turns the view left, a negative yaw.
    const float pitch = -w.x * degrees * Settings::gyroSensitiveY() * (Settings::gyroInvertY() ? -1.0f : 1.0f);
    const float yaw = -w.y * degrees * Settings::gyroSensitiveX() * (Settings::gyroInvertX() ? -1.0f : 1.0f);
    return {pitch, yaw};
}
