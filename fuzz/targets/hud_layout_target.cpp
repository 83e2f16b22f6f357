// The HUD layout a player stored: outside input read back from the preference store. Read,
// written and read again it must stay the same; taken up by a HUD it may only put controls on
// the screen, at a size a finger can hit.
#include "fuzz/sandbox.h"
#include "fuzz/seed_files.h"
#include "fuzz/targets/targets.h"

#include "game/Scripts/UI/hud_layout.h"
#include "game/Scripts/UI/hud_placement.h"

#include "engine/data/scene_file.h"
#include "engine/platform/preference_store.h"
#include "engine/ui/rect_transform.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>

namespace crosswire_fuzz {
namespace {

// A HUD of three controls: one in a corner, one at the bottom's middle, one stretched along the
// top, as the battlefield's are.
constexpr const char* kHud = R"({"objects": [{"name": "HUD", "components": [
  {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [1920, 1080], "pivot": [0, 0]},
  {"type": "HudLayout", "controls": ["/HUD/Fire", "/HUD/Move", "/HUD/Counters"]}],
  "children": [
    {"name": "Fire", "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0],
      "anchoredPosition": [-200, 200], "sizeDelta": [240, 240]}]},
    {"name": "Move", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
      "anchoredPosition": [0, 150], "sizeDelta": [300, 300]}]},
    {"name": "Counters", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
      "anchoredPosition": [0, -60], "sizeDelta": [-40, 100]}]}]}]})";

bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b)); }

bool Same(const HudPlacement& a, const HudPlacement& b) {
    const float x[] = {a.anchorMin.x, a.anchorMin.y, a.anchorMax.x, a.anchorMax.y, a.pivot.x,
                       a.pivot.y,     a.position.x,  a.position.y,  a.size.x,      a.size.y};
    const float y[] = {b.anchorMin.x, b.anchorMin.y, b.anchorMax.x, b.anchorMax.y, b.pivot.x,
                       b.pivot.y,     b.position.x,  b.position.y,  b.size.x,      b.size.y};
    for (size_t i = 0; i < std::size(x); ++i)
        if (!Same(x[i], y[i])) return false;
    return true;
}

// Every control of the HUD inside the area it lives in, at least a finger's size (a stretched
// control is as wide as the scene made it).
void ExpectOnScreen(const HudLayout& layout, const char* when) {
    const engine::Vec2 area = layout.areaSize();
    for (const auto& ref : layout.controls) {
        const engine::RectTransform* c = ref.get();
        if (!c) continue;
        const engine::UIRect r = HudPlacement::Of(*c).RectIn(area);
        constexpr float kSlack = 0.5f;
        const bool inside = r.x >= -kSlack && r.y >= -kSlack && r.x + r.width <= area.x + kSlack && r.y + r.height <= area.y + kSlack;
        if (!inside || !std::isfinite(r.width) || !std::isfinite(r.height))
            throw Finding(std::string("a stored layout put '") + c->gameObject()->name + "' off the screen " + when);
        if (r.width < HudPlacement::kMinSize - kSlack || r.height < HudPlacement::kMinSize - kSlack)
            throw Finding(std::string("a stored layout made '") + c->gameObject()->name + "' too small to hit " + when);
    }
}

}  // namespace

void LoadHudLayout(Sandbox& sandbox, std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string damaged;
    const std::map<std::string, HudPlacement> layout = hud_layout_text::Read(text, &damaged);
    const std::map<std::string, HudPlacement> again = hud_layout_text::Read(hud_layout_text::Write(layout));
    if (again.size() != layout.size()) throw Finding("a stored layout written back lost or gained entries");
    for (const auto& [name, placement] : layout) {
        const auto it = again.find(name);
        if (it == again.end() || !Same(it->second, placement))
            throw Finding("the stored place of '" + name + "' changed when written back");
    }

    // Taken up by a HUD at its creation, as a restart does.
    engine::PreferenceStore::Main().SetString("hudLayout", text);
    sandbox.engine();
    const auto roots = engine::SceneFile::Build(nlohmann::json::parse(kHud), "fuzz HUD");
    auto* hud = roots.front()->GetComponent<HudLayout>();
    ExpectOnScreen(*hud, "when read back");
    hud->LeftHanded();
    ExpectOnScreen(*hud, "once mirrored");
    hud->Load();
    ExpectOnScreen(*hud, "when mirrored and read back");
}

void HudLayoutSeeds(const std::filesystem::path&, const SeedSink& sink) {
    std::map<std::string, HudPlacement> layout;
    layout["Fire"] = {{1, 0}, {1, 0}, {0.5f, 0.5f}, {-260, 240}, {200, 200}};
    layout["Move"] = {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {-400, 180}, {320, 320}};
    layout["Counters"] = {{0, 1}, {1, 1}, {0.5f, 0.5f}, {0, -80}, {-40, 120}};
    sink("moved.txt", hud_layout_text::Write(layout));
    for (auto& [name, p] : layout) p = p.Mirrored();
    sink("mirrored.txt", hud_layout_text::Write(layout));
    sink("empty.txt", std::string(hud_layout_text::kVersion));
}

}  // namespace crosswire_fuzz
