/*
 * Builds a key settings screen in code and keeps its labels in step with the bindings. The panel
 * stores no keys itself: Refresh reads them from KeyBindings, and changes go there through Rebind
 * or Reset, after which the rows are redrawn. Listen joins the two by leaving a callback in the
 * keyboard's shared capture slot, while _listening names the row that waits. Whatever ends the
 * wait has to clear _listening before Refresh, or the row would go on showing dots.
 */
#include "game/Scripts/Settings/controls_panel.h"

#include "game/Scripts/Settings/key_bindings.h"
#include "game/Translator/translated_text.h"

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"

namespace {

// Canvas units: rows from the top of the panel, the caption left of the keys' button.
constexpr float kTop = 160;
// The step from row to row; captions and buttons are 12 less, 60 high, so neighbouring rows stay
// apart.
constexpr float kRowHeight = 72;
constexpr float kCaptionWidth = 420;
constexpr float kKeysWidth = 360;
constexpr float kGap = 24;

// The text id is in place before the text's first activation fetches it.
void Translated(engine::GameObject* o, const std::string& id) {
    o->SetActive(false);
    o->AddComponent<Varnelo::Translator::TranslatedText>()->id = id;
    o->SetActive(true);
}

}  // namespace

void ControlsPanel::OnCreate() { Build(); }

void ControlsPanel::OnDeactivate() {
    // A screen that went away no longer waits for a key.
    if (!_listening.empty()) engine::KeyboardControls::onCapture = nullptr;
    _listening.clear();
}

engine::RectTransform* ControlsPanel::Place(engine::GameObject* o, float x, float y, float w, float h) {
    auto* r = o->GetComponent<engine::RectTransform>();
    if (!r) r = o->AddComponent<engine::RectTransform>();
    // From the panel's top centre, x to the rectangle's centre, y down to its top.
    r->SetAnchors({0.5f, 1}, {0.5f, 1});
    r->set_pivot({0.5f, 1});
    r->set_anchoredPosition({x, -y});
    r->set_sizeDelta({w, h});
    return r;
}

engine::GameObject* ControlsPanel::MakeButton(const std::string& name, const std::string& textId, float x, float y, float w) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->transform()->SetParent(transform(), false);
    Place(o, x, y, w, kRowHeight - 12);
    // The settings' own buttons: light, rounded, dark text.
    auto* image = o->AddComponent<engine::UIImage>();
    image->color = {0.86f, 0.84f, 0.76f, 0.96f};
    image->shape = engine::ImageShape::RoundedRect;
    o->AddComponent<engine::Button>();
    engine::GameObject* caption = engine::GameObject::Create("Caption");
    // Build reaches the label as the button's child 0, so the caption has to stay the first child.
    caption->transform()->SetParent(o->transform(), false);
    auto* r = caption->AddComponent<engine::RectTransform>();
    // Anchors in opposite corners with no size difference stretch the caption over the whole
    // button.
    r->SetAnchors({0, 0}, {1, 1});
    r->set_sizeDelta({0, 0});
    auto* label = caption->AddComponent<engine::Label>();
    label->horizontalAlignment = engine::HorizontalAlignment::Center;
    label->verticalAlignment = engine::VerticalAlignment::Middle;
    label->color = {0.12f, 0.12f, 0.1f, 1};
    // The key buttons pass no id: Refresh writes their caption.
    if (!textId.empty()) Translated(caption, textId);
    return o;
}

void ControlsPanel::Build() {
    _rows.clear();
    // These centres make caption, gap and keys one block around the panel's middle: a caption at
    // -192 spans -402 to 18, the keys at 222 span 42 to 402.
    const float captionX = -(kKeysWidth + kGap) * 0.5f;
    const float keysX = (kCaptionWidth + kGap) * 0.5f;
    float y = kTop;
    for (const KeyBindings::Action& a : KeyBindings::Defaults()) {
        const std::string action(a.name);
        engine::GameObject* caption = engine::GameObject::Create("Caption" + action);
        caption->transform()->SetParent(transform(), false);
        Place(caption, captionX, y, kCaptionWidth, kRowHeight - 12);
        auto* label = caption->AddComponent<engine::Label>();
        label->verticalAlignment = engine::VerticalAlignment::Middle;
        Translated(caption, std::string(a.caption));

        engine::GameObject* keys = MakeButton("Keys" + action, {}, keysX, y, kKeysWidth);
        // The listeners hold a Ref instead of a bare this, so a press after the panel is gone does
        // nothing.
        engine::Ref<ControlsPanel> self(this);
        keys->GetComponent<engine::Button>()->onClick.AddListener([self, action] {
            if (ControlsPanel* p = self.get()) p->Listen(action);
        });
        _rows.push_back({action, keys->transform()->GetChild(0)->gameObject()->GetComponent<engine::Label>()});
        y += kRowHeight;
    }
    // With nine actions the rows end at 160 + 9 * 72 = 808, which puts "Reset" and "Back" at 832.
    y += kGap;
    engine::Ref<ControlsPanel> self(this);
    MakeButton("Reset", "ControlReset", captionX, y, kCaptionWidth)->GetComponent<engine::Button>()->onClick.AddListener([self] {
        if (ControlsPanel* p = self.get()) p->ResetBindings();
    });
    MakeButton("Back", "Back", keysX, y, kKeysWidth)->GetComponent<engine::Button>()->onClick.AddListener([self] {
        if (ControlsPanel* p = self.get()) p->Close();
    });
    Refresh();
}

// Reads the label, not the bindings: a waiting row gives "..." and an unknown action an empty
// string.
std::string ControlsPanel::ShownKeys(const std::string& action) const {
    for (const Row& r : _rows)
        if (r.action == action && r.keys) return r.keys->text();
    return {};
}

void ControlsPanel::Refresh() {
    for (const Row& r : _rows) {
        engine::Label* label = r.keys.get();
        if (!label) continue;
        if (r.action == _listening) {
            label->set_text("...");
            continue;
        }
        // Keyboard keys only, in list order: by default "Fire" reads "F, Space".
        std::string text;
        for (engine::KeyCode k : KeyBindings::KeysOf(r.action)) {
            if (!text.empty()) text += ", ";
            text += KeyBindings::KeyName(k);
        }
        label->set_text(text);
    }
}

// Pressing a second row while one waits replaces both the name and the callback, so the last row
// pressed gets the key and Refresh shows the earlier row's keys again.
void ControlsPanel::Listen(const std::string& action) {
    _listening = action;
    engine::Ref<ControlsPanel> self(this);
    // The callback keeps its own copy of the action and rebinds without the panel; only the redraw
    // needs it.
    engine::KeyboardControls::onCapture = [self, action](engine::KeyCode key) {
        KeyBindings::Rebind(action, key);
        if (ControlsPanel* p = self.get()) {
            p->_listening.clear();
            p->Refresh();
        }
    };
    Refresh();
}

void ControlsPanel::ResetBindings() {
    // A pending wait is dropped first, so the next key press cannot change the defaults just
    // restored.
    if (!_listening.empty()) engine::KeyboardControls::onCapture = nullptr;
    _listening.clear();
    KeyBindings::Reset();
    Refresh();
}

void ControlsPanel::Close() {
    gameObject()->SetActive(false);
    onBack.Invoke();
}

void ControlsPanel::Register(engine::TypeBuilder<ControlsPanel>& t) {
    t.Name("ControlsPanel")
        .Field("onBack", &ControlsPanel::onBack)
        .EntryPoint("ResetBindings", &ControlsPanel::ResetBindings)
        .EntryPoint("Close", &ControlsPanel::Close);
}

CROSSWIRE_REGISTER(ControlsPanel)
