#include "engine/anim/anim_registration.h"

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller_asset.h"
#include "engine/core/log.h"
#include "engine/data/registry.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {
namespace {

// An entry point that is not a member of the type: the registry's builder takes member
// operations of one argument, and SetBool has two.
class AnimatorTextEntry final : public EntryPoint {
public:
    using Fn = void (*)(Animator&, std::string_view);
    AnimatorTextEntry(std::string name, Fn fn) : EntryPoint(std::move(name), ParamKind::String, &typeid(std::string)), _fn(fn) {}
    bool Call(void* self, const ArgValue& arg) const override {
        const std::optional<std::string> text = ArgAsString(arg);
        if (!text) return false;
        _fn(*detail::OwnerCast<Animator>(self), *text);
        return true;
    }

private:
    Fn _fn;
};

// "isOpen" or "isOpen=true" sets the parameter; "isOpen=false" clears it.
void SetBoolText(Animator& a, std::string_view text) {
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

}  // namespace

void RegisterType(TypeBuilder<Animator>& t) {
    t.Name("Animator").Field("controller", &Animator::controller).EntryPoint("Play", &Animator::Play);
}

void RegisterAnimationTypes() {
    static const bool registered = [] {
        TypeReflection& animator = ReflectionOf<Animator>();
        animator.ownEntries.push_back(std::make_unique<AnimatorTextEntry>("SetBool", &SetBoolText));
        animator.ownEntries.push_back(std::make_unique<AnimatorTextEntry>(
            "SetTrue", [](Animator& a, std::string_view name) { a.SetBool(name, true); }));
        animator.ownEntries.push_back(std::make_unique<AnimatorTextEntry>(
            "SetFalse", [](Animator& a, std::string_view name) { a.SetBool(name, false); }));
        RegisterAnimatorControllerAsset();
        return true;
    }();
    (void)registered;
}

}  // namespace engine
