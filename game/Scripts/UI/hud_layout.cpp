/*
 * Notes where the scene put each control, then moves those same RectTransforms to stored, edited
 * or mirrored places. The captured `_defaults` is the list that loading, saving, resetting and
 * mirroring all walk, so a control not in it is neither restored nor stored. Stored text comes in
 * through `hud_layout_text` and each entry is then checked against the current area; saving reads
 * the transforms themselves, so no second copy of the layout has to be kept in step.
 */
#include "game/Scripts/UI/hud_layout.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/preference_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

#include <map>

void HudLayout::OnCreate() {
    // Has to come before Load: captured afterwards, the player's places would be taken for the
    // scene's and a reset would return to them.
    CaptureDefaults();
    Load();
}

void HudLayout::CaptureDefaults() {
    _defaults.clear();
    for (const auto& ref : controls) {
        engine::RectTransform* c = ref.get();
        if (!c) continue;
        std::vector<Text> texts;
        for (engine::Label* label : c->gameObject()->GetComponentsInChildren<engine::Label>(true))
            texts.push_back({engine::Ref<engine::Label>(label), label->horizontalAlignment});
        _defaults.push_back({engine::Ref<engine::RectTransform>(c), c->gameObject()->name, HudPlacement::Of(*c), std::move(texts)});
    }
}

engine::Vec2 HudLayout::areaSize() const {
    if (const auto* own = GetComponent<engine::RectTransform>()) {
        const engine::Vec2 size = own->rect().size();
        // An area under kMinSize either way counts as not laid out yet; ClampedInto would refuse
        // every stored entry in it.
        if (size.x >= HudPlacement::kMinSize && size.y >= HudPlacement::kMinSize) return size;
    }
    // Before there is a screen: the size the canvas is drawn for.
    if (const auto* canvas = GetComponent<engine::Canvas>()) return canvas->referenceResolution;
    return {1920, 1080};
}

const HudLayout::Default* HudLayout::DefaultFor(const engine::RectTransform& control) const {
    for (const Default& d : _defaults)
        if (d.control.get() == &control) return &d;
    return nullptr;
}

HudPlacement HudLayout::DefaultOf(const engine::RectTransform& control) const {
    const Default* d = DefaultFor(control);
    return d ? d->placement : HudPlacement::Of(control);
}

void HudLayout::AlignText(const Default& d) const {
    const engine::RectTransform* c = d.control.get();
    if (!c) return;
    // Reads the control as it stands now, so callers apply the placement first. In an area 1920
    // wide, a default middle at 1800 and a present one at 300 give (300 - 960) * (1800 - 960) < 0,
    // so Left becomes Right. Starting from the captured alignment keeps repeated calls from
    // flipping it back.
    const bool crossed = HudPlacement::Of(*c).Crossed(d.placement, areaSize());
    for (const Text& t : d.texts)
        if (engine::Label* label = t.label.get())
            label->horizontalAlignment = crossed ? HudPlacement::Mirrored(t.alignment) : t.alignment;
}

void HudLayout::Place(engine::RectTransform& control, const HudPlacement& placement) const {
    placement.KeptInside(areaSize()).ApplyTo(control);
    if (const Default* d = DefaultFor(control)) AlignText(*d);
}

void HudLayout::Load() {
    engine::PreferenceStore& store = engine::PreferenceStore::Main();
    const bool stored = store.HasKey(preferenceKey);
    std::string damaged;
    const std::map<std::string, HudPlacement> layout =
        stored ? hud_layout_text::Read(store.GetString(preferenceKey), &damaged) : std::map<std::string, HudPlacement>{};
    const engine::Vec2 area = areaSize();
    for (const Default& d : _defaults) {
        engine::RectTransform* c = d.control.get();
        if (!c) continue;
        // A control without a stored entry is put back at its default, not left where it stands,
        // which matters when Load runs again.
        HudPlacement use = d.placement;
        // Entries are matched by object name, so controls that share a name share one stored
        // place.
        if (const auto it = layout.find(d.name); it != layout.end()) {
            if (const auto kept = it->second.ClampedInto(area)) use = *kept;
            else damaged += (damaged.empty() ? "" : ", ") + d.name;
        }
        use.ApplyTo(*c);
        AlignText(d);
    }
    if (!damaged.empty())
        engine::Log::Warning("HUD layout: stored places of {} are damaged or off the screen; those controls keep their defaults",
                             damaged);
}

void HudLayout::Save() {
    std::map<std::string, HudPlacement> layout;
    for (const Default& d : _defaults)
        if (const engine::RectTransform* c = d.control.get()) layout[d.name] = HudPlacement::Of(*c);
    engine::PreferenceStore::Main().SetString(preferenceKey, hud_layout_text::Write(layout));
}

void HudLayout::ResetLayout() {
    for (const Default& d : _defaults) {
        if (engine::RectTransform* c = d.control.get()) {
            d.placement.ApplyTo(*c);
            AlignText(d);
        }
    }
    // With the key gone, Load reads nothing and uses the scene's places without a warning.
    engine::PreferenceStore::Main().DeleteKey(preferenceKey);
}

void HudLayout::LeftHanded() {
    for (const Default& d : _defaults)
        if (engine::RectTransform* c = d.control.get()) Place(*c, HudPlacement::Of(*c).Mirrored());
    Save();
}

void HudLayout::Register(engine::TypeBuilder<HudLayout>& t) {
    t.Name("HudLayout")
        .Field("controls", &HudLayout::controls)
        .Field("preferenceKey", &HudLayout::preferenceKey)
        .EntryPoint("Load", &HudLayout::Load)
        .EntryPoint("Save", &HudLayout::Save)
        .EntryPoint("ResetLayout", &HudLayout::ResetLayout)
        .EntryPoint("LeftHanded", &HudLayout::LeftHanded);
}

CROSSWIRE_REGISTER(HudLayout)
