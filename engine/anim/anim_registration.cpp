/*
 * Exposes Animator to loaded data: its controller field, and calls that can be made by name with a
 * single argument. The three boolean calls are small adapters that all end in Animator::SetBool.
 * RegisterAnimationTypes requests the type's reflection and registers the controller asset loader.
 */
#include "engine/anim/anim_registration.h"

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller_asset.h"
#include "engine/core/log.h"
#include "engine/data/registry.h"

#include <string>
#include <string_view>

namespace engine {
namespace {

// "isOpen" or "isOpen=true" sets the parameter; "isOpen=false" clears it.
void SetBoolText(Animator& a, std::string_view text) {
    // The split is at the first '=', so "a=b=true" yields the value "b=true" and is rejected. A
    // rejected text is logged and leaves the parameter unchanged.
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        a.SetBool(text, true);
        return;
    }
    const std::string_view value = text.substr(eq + 1);
    if (value != "true" && value != "false") {
        Log::Error("Animator.SetBool on '{}' expects \"name=true\" or \"name=false\", got \"{}\"",
                   a.gameObject() ? a.gameObject()->name : std::string(), text);
        return;
    }
    a.SetBool(text.substr(0, eq), value == "true");
}

// SetBool has two parameters; data calls take one, so these carry the name (and value).
void SetTrue(Animator& a, std::string_view name) { a.SetBool(name, true); }
void SetFalse(Animator& a, std::string_view name) { a.SetBool(name, false); }

}  // namespace

void RegisterType(TypeBuilder<Animator>& t) {
    t.Name("Animator")
        .Field("controller", &Animator::controller)
        .EntryPoint("Play", &Animator::Play)
        .EntryPoint("SetBool", &SetBoolText)
        .EntryPoint("SetTrue", &SetTrue)
        .EntryPoint("SetFalse", &SetFalse);
}

void RegisterAnimationTypes() {
    // A function-local static initialises once, even with several threads calling, so repeated
    // calls do nothing more.
    static const bool registered = [] {
        (void)ReflectionOf<Animator>();
        RegisterAnimatorControllerAsset();
        return true;
    }();
    (void)registered;
}

}  // namespace engine
