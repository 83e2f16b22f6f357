/*
 * Turns an entry point's name and optional text into a call, either on the components of a game
 * object or on a static function. Both ways go through the type's reflection to find the entry
 * point, then through MakeArg, which builds the argument in the kind the parameter wants. The call
 * is made only when both steps succeed; each failure is logged.
 */
#include "engine/data/entry_calls.h"

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/data/registry.h"

#include <vector>

namespace engine {
namespace {

// The argument a call gets: the converted text, or the parameter's zero value without text.
bool MakeArg(const EntryPoint& e, const std::optional<std::string>& text, ArgValue& out) {
    if (e.param == ParamKind::None) return true;
    if (text) {
        // Text that does not convert comes back as monostate: "2.5" for an Int parameter is
        // refused, not cut to 2.
        out = ArgFromText(e.param, *text);
        return !std::holds_alternative<std::monostate>(out);
    }
    switch (e.param) {
        case ParamKind::Bool: out = false; return true;
        case ParamKind::Int: out = 0; return true;
        case ParamKind::Float: out = 0.0f; return true;
        case ParamKind::String: out = std::string(); return true;
        case ParamKind::Vec2: out = Vec2{}; return true;
        case ParamKind::Vec3: out = Vec3{}; return true;
        case ParamKind::Object: out = Ref<Object>(); return true;
        // ParamKind::Other ends here, so such an entry point is refused even without text.
        default: return false;
    }
}

}  // namespace

int CallEntryPoint(GameObject& object, std::string_view name, std::optional<std::string> arg) {
    // A call may add or remove components: walk the list as it was.
    std::vector<Ref<Component>> targets;
    for (const auto& c : object.components())
        if (!c->destroyed()) targets.emplace_back(c.get());
    int called = 0;
    const std::string hook(name);
    for (const Ref<Component>& ref : targets) {
        Component* c = ref.get();
        // Null means the component has gone since the list was taken, for example through an
        // earlier call in this loop.
        if (!c) continue;
        const TypeReflection* type = ReflectionOf(c->type());
        const EntryPoint* entry = type ? type->FindEntry(name) : nullptr;
        if (!entry) continue;
        ArgValue value;
        if (!MakeArg(*entry, arg, value)) {
            Log::Error("{}.{} on '{}' cannot take the argument \"{}\"", type->name, name, object.name, arg.value_or(""));
            // Only this component is skipped, since another may take the same text with a
            // different parameter kind.
            continue;
        }
        // Counted before the call, so an entry point that throws still counts as called.
        ++called;
        CallGuarded(c, hook.c_str(), [&] { entry->Call(c, value); });
    }
    if (called == 0) Log::Error("no component on '{}' has an entry point '{}'", object.name, name);
    return called;
}

bool CallStatic(std::string_view qualifiedName, std::optional<std::string> arg) {
    // The last dot splits the name, so "A.B.Run" looks for "Run" in type "A.B".
    const size_t dot = qualifiedName.rfind('.');
    const TypeReflection* type = dot == std::string_view::npos ? nullptr : FindType(qualifiedName.substr(0, dot));
    const EntryPoint* entry = type ? type->FindStatic(qualifiedName.substr(dot + 1)) : nullptr;
    if (!entry) {
        Log::Error("no static entry point '{}'", qualifiedName);
        return false;
    }
    ArgValue value;
    if (!MakeArg(*entry, arg, value)) {
        Log::Error("{} cannot take the argument \"{}\"", qualifiedName, arg.value_or(""));
        return false;
    }
    // There is no component to hand to CallGuarded, so the exception is caught here. The result
    // stays true because the call was made.
    try {
        entry->Call(nullptr, value);
    } catch (const std::exception& e) {
        Log::Error("{} threw: {}", qualifiedName, e.what());
    }
    return true;
}

}  // namespace engine
