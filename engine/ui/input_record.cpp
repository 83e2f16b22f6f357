/*
 * Holds a constant table with one row per kind of input: its name, the fields it carries and their
 * bounds. InfoOf indexes the table by enumerator value, FindInputKind scans it by name, and a
 * compile-time check guards the row order that the indexing relies on. The rows only state the
 * bounds; no function here applies them to a record.
 */
#include "engine/ui/input_record.h"

#include "engine/core/assert.h"
#include "engine/ui/pad_input.h"
#include "engine/ui/sensor_event.h"

#include <array>
#include <limits>

namespace engine {
namespace {

// The pointer rows start at -kAnyId - 1, the lowest 64-bit value, reached this way without
// overflow, so negative ids such as the mouse's -1 are in range.
constexpr std::int64_t kAnyId = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kKeyLow = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kKeyHigh = std::numeric_limits<std::int32_t>::max();
// Far beyond any screen, small enough that sums and differences of positions stay exact enough.
constexpr float kPixels = 1.0e6f;
constexpr float kScreenMax = 16384;
// Gyroscopes read a few thousand degrees per second at most.
constexpr float kRadiansPerSecond = 1000;
// Far above any screen's (a phone's is 2 to 4).
constexpr float kScreenDensityMax = 16;
// The gyro row accepts ids from 0 to one less than this, which makes Controller's value the
// highest.
constexpr std::int64_t kSensorSources = static_cast<std::int64_t>(SensorSource::Controller) + 1;

// Pad ids pack slot and button into one number: slot 2 with button B (1) is 2 * 32 + 1 = 65, and
// the 8 slots end at 255. Axes use a stride of 8 and end at 63.
constexpr std::array kKinds{
    InputKindInfo{InputKind::PointerDown, "pointer-down", kInputId | kInputX | kInputY, -kAnyId - 1, kAnyId, -kPixels, kPixels},
    InputKindInfo{InputKind::PointerMove, "pointer-move", kInputId | kInputX | kInputY, -kAnyId - 1, kAnyId, -kPixels, kPixels},
    InputKindInfo{InputKind::PointerUp, "pointer-up", kInputId | kInputX | kInputY, -kAnyId - 1, kAnyId, -kPixels, kPixels},
    InputKindInfo{InputKind::KeyDown, "key-down", kInputId, kKeyLow, kKeyHigh},
    InputKindInfo{InputKind::KeyUp, "key-up", kInputId, kKeyLow, kKeyHigh},
    InputKindInfo{InputKind::ReleaseAll, "release-all", 0},
    InputKindInfo{InputKind::LockedMove, "locked-move", kInputX | kInputY, 0, 0, -kPixels, kPixels},
    InputKindInfo{InputKind::LockedButton, "locked-button", kInputId, 0, 1},
    InputKindInfo{InputKind::ScreenSize, "screen-size", kInputX | kInputY, 0, 0, 1, kScreenMax, true},
    InputKindInfo{InputKind::CursorLock, "cursor-lock", kInputId, 0, 1},
    InputKindInfo{InputKind::Gyro, "gyro", kInputId | kInputX | kInputY | kInputZ, 0, kSensorSources - 1, -kRadiansPerSecond,
                  kRadiansPerSecond},
    InputKindInfo{InputKind::PadButton, "pad-button", kInputId | kInputX, 0, kPadSlots * kPadButtonStride - 1, -1, 1, true},
    InputKindInfo{InputKind::PadAxis, "pad-axis", kInputId | kInputX, 0, kPadSlots * kPadAxisStride - 1, -1, 1},
    InputKindInfo{InputKind::ScreenDensity, "screen-density", kInputX, 0, 0, 1, kScreenDensityMax},
};

// Runs at compile time; two swapped rows would otherwise make InfoOf return another kind's fields
// and bounds.
constexpr bool InEnumeratorOrder() {
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (static_cast<std::size_t>(kKinds[i].kind) != i) return false;
    return true;
}
static_assert(InEnumeratorOrder(), "InputKinds() rows must follow the enumerators");

}  // namespace

std::span<const InputKindInfo> InputKinds() { return kKinds; }

const InputKindInfo& InfoOf(InputKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    CROSSWIRE_ASSERT(i < kKinds.size(), "input kind {} has no row", i);
    return kKinds[i];
}

// The match is exact, case included. The pointer leads into the static table, so it stays valid
// and the caller must not free it.
const InputKindInfo* FindInputKind(std::string_view name) {
    for (const InputKindInfo& k : kKinds)
        if (k.name == name) return &k;
    return nullptr;
}

}  // namespace engine
