#pragma once

// The type registry: every component, data asset, record and static service registers its data
// name, base, serialised fields and entry points once, in one short function beside the type:
//
//     void Ptyr::Register(engine::TypeBuilder<Ptyr>& t) {
//         t.Name("Ptyr").Base<Bomb>()
//          .Field("distanceToUse", &Ptyr::distanceToUse)
//          .EntryPoint("OnFire", &Ptyr::OnFire);
//     }
//     CROSSWIRE_REGISTER(Ptyr)
//
// Records (plain structs used as field values) have the same Register function and need no
// CROSSWIRE_REGISTER: they are registered when a field first uses them. Enums are named with
// CROSSWIRE_ENUM(Type, A, B, C) next to the enum.

#include "engine/core/component.h"
#include "engine/core/error.h"
#include "engine/core/game_object.h"
#include "engine/core/instantiate.h"
#include "engine/core/layers.h"
#include "engine/core/ref.h"
#include "engine/core/signal.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/data/asset.h"
#include "engine/math/quat.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

namespace engine {

using Json = nlohmann::json;
struct TypeReflection;
class EntryPoint;

// ---------------------------------------------------------------------------------------------
// Reading and writing data

// Reads values out of one data file. Knows where it is (file, object path, field path) so every
// failure names all three, and collects the references to fill in once the whole file is built.
class DataReader {
public:
    explicit DataReader(std::string file);
    virtual ~DataReader();
    DataReader(const DataReader&) = delete;
    DataReader& operator=(const DataReader&) = delete;

    // Throws engine::Error "file: object 'path': field 'name': what".
    [[noreturn]] void Fail(std::string_view what) const;
    [[nodiscard]] std::string Where() const;

    // Scopes of the current position.
    void set_objectPath(std::string path) { _object = std::move(path); }
    [[nodiscard]] const std::string& objectPath() const { return _object; }
    [[nodiscard]] const std::string& fieldPath() const { return _field; }
    [[nodiscard]] const std::string& file() const { return _file; }
    struct Scope {
        Scope(DataReader& r, std::string_view field);
        Scope(DataReader& r, size_t index);
        ~Scope() { r._field.resize(old); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        DataReader& r;
        size_t old;
    };

    // A reference value ("/Root/Child", "#name", {"path"|"$id", "index"}, null) to fill in later:
    // `assign` gets the object or component named and returns false when it is not of the wanted
    // kind (reported with `wanted`).
    void Defer(const Json& ref, std::string wanted, std::function<bool(Object*)> assign);
    // Fills in every deferred reference (the file's objects must all exist by now).
    void ResolveAll();

protected:
    // The object or component the reference names inside this file, or nullptr.
    virtual Object* Lookup(const Json& ref) const;

private:
    // A reference to fill in: kept in registry.cpp, where the JSON type is complete.
    struct Pending;
    std::string _file;
    std::string _object;
    std::string _field;
    std::vector<Pending> _pending;
};

// Writes values of one file; turns references into paths inside the written objects.
class DataWriter {
public:
    virtual ~DataWriter() = default;
    // The reference text for a target (object or component); throws when it lies outside.
    [[nodiscard]] virtual Json RefTo(const Object* target) const;
    [[nodiscard]] static Json Float(float v);
};

// ---------------------------------------------------------------------------------------------
// Entry points: operations data may call by name

// An argument on its way to an entry point: nothing, a plain value, an object, or a value passed
// through untouched from a signal (records by reference).
struct PassThrough {
    const std::type_info* type = nullptr;
    void* ptr = nullptr;
};
using ArgValue = std::variant<std::monostate, bool, int, float, std::string, Vec2, Vec3, Ref<Object>, PassThrough>;

enum class ParamKind { None, Bool, Int, Float, String, Vec2, Vec3, Object, Other };

template <typename P, typename = void>
struct ArgTraits {
    // Types with no data form travel only from a signal that raises exactly that type.
    static constexpr ParamKind kKind = ParamKind::Other;
    static std::optional<std::remove_cvref_t<P>*> From(const ArgValue& v) {
        if (auto* p = std::get_if<PassThrough>(&v))
            if (p->type && *p->type == typeid(std::remove_cvref_t<P>)) return static_cast<std::remove_cvref_t<P>*>(p->ptr);
        return std::nullopt;
    }
};

// Converts an argument to the parameter type; nullopt when it cannot.
std::optional<bool> ArgAsBool(const ArgValue& v);
std::optional<int> ArgAsInt(const ArgValue& v);
std::optional<float> ArgAsFloat(const ArgValue& v);
std::optional<std::string> ArgAsString(const ArgValue& v);
std::optional<Vec2> ArgAsVec2(const ArgValue& v);
std::optional<Vec3> ArgAsVec3(const ArgValue& v);
// Parses text into a value of the kind ("5", "true", "1,2,3"); monostate when it does not parse.
ArgValue ArgFromText(ParamKind kind, std::string_view text);

// An object as a T wants it: the object itself, its transform or one of its components.
template <typename T>
T* ObjectAs(Object* o) {
    if (!o) return nullptr;
    if (T* t = dynamic_cast<T*>(o)) return t;
    if constexpr (std::is_base_of_v<Component, T> || std::is_abstract_v<T>) {
        if (auto* g = dynamic_cast<GameObject*>(o)) return g->GetComponent<T>();
        if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject() ? c->gameObject()->GetComponent<T>() : nullptr;
    } else if constexpr (std::is_same_v<T, GameObject>) {
        if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
    }
    return nullptr;
}

// An object argument as the parameter wants it.
template <typename T>
T* ArgAsObject(const ArgValue& v) {
    auto* r = std::get_if<Ref<Object>>(&v);
    return ObjectAs<T>(r ? r->get() : nullptr);
}

class EntryPoint {
public:
    EntryPoint(std::string n, ParamKind k, const std::type_info* t) : name(std::move(n)), param(k), paramType(t) {}
    virtual ~EntryPoint() = default;
    std::string name;
    ParamKind param;
    // The parameter's type (for pass-through and object checks); nullptr without one.
    const std::type_info* paramType;
    // Calls it on self (the component, asset or record; nullptr for a static one). Returns false
    // when the argument cannot be converted to the parameter.
    virtual bool Call(void* self, const ArgValue& arg) const = 0;
};

namespace detail {
template <typename P>
constexpr ParamKind KindOfParam() {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<D, bool>) return ParamKind::Bool;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return ParamKind::Int;
    else if constexpr (std::is_floating_point_v<D>) return ParamKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return ParamKind::String;
    else if constexpr (std::is_same_v<D, Vec2>) return ParamKind::Vec2;
    else if constexpr (std::is_same_v<D, Vec3>) return ParamKind::Vec3;
    else if constexpr (std::is_pointer_v<D> && std::is_class_v<std::remove_pointer_t<D>>) return ParamKind::Object;
    else return ParamKind::Other;
}

template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

// Converts an argument into a call of f with the parameter P; false when it cannot.
template <typename P, typename F>
bool WithArg(const ArgValue& v, F&& f) {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<D, bool>) {
        auto x = ArgAsBool(v);
        return x ? (f(*x), true) : false;
    } else if constexpr (std::is_enum_v<D>) {
        auto x = ArgAsInt(v);
        return x ? (f(static_cast<D>(*x)), true) : false;
    } else if constexpr (std::is_integral_v<D>) {
        auto x = ArgAsInt(v);
        return x ? (f(static_cast<D>(*x)), true) : false;
    } else if constexpr (std::is_floating_point_v<D>) {
        auto x = ArgAsFloat(v);
        return x ? (f(static_cast<D>(*x)), true) : false;
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
        auto x = ArgAsString(v);
        return x ? (f(D(*x)), true) : false;
    } else if constexpr (std::is_same_v<D, Vec2>) {
        auto x = ArgAsVec2(v);
        return x ? (f(*x), true) : false;
    } else if constexpr (std::is_same_v<D, Vec3>) {
        auto x = ArgAsVec3(v);
        return x ? (f(*x), true) : false;
    } else if constexpr (std::is_pointer_v<D> && std::is_class_v<std::remove_pointer_t<D>>) {
        // An absent object is a valid argument (the call gets nullptr).
        f(ArgAsObject<std::remove_cv_t<std::remove_pointer_t<D>>>(v));
        return true;
    } else {
        auto p = ArgTraits<P>::From(v);
        if (!p) return false;
        f(**p);
        return true;
    }
}

template <typename... P>
constexpr ParamKind KindOfParams() {
    if constexpr (sizeof...(P) == 0) return ParamKind::None;
    else return KindOfParam<P...>();
}
template <typename P>
const std::type_info* TypeOfParam() {
    return &typeid(std::remove_cvref_t<P>);
}
template <typename... P>
const std::type_info* TypeOfParams() {
    if constexpr (sizeof...(P) == 0) return nullptr;
    else return TypeOfParam<P...>();
}

template <typename T>
T* OwnerCast(void* p);
}  // namespace detail

// A member operation of Owner (or of one of its bases) with no parameter or one.
template <typename Owner, typename M, typename... P>
class MethodEntry final : public EntryPoint {
public:
    static_assert(sizeof...(P) <= 1, "an entry point takes at most one argument");
    MethodEntry(std::string n, M m) : EntryPoint(std::move(n), detail::KindOfParams<P...>(), detail::TypeOfParams<P...>()), _m(m) {}
    bool Call(void* self, const ArgValue& arg) const override {
        Owner* o = detail::OwnerCast<Owner>(self);
        if constexpr (sizeof...(P) == 0) {
            (o->*_m)();
            return true;
        } else {
            return detail::WithArg<P...>(arg, [&](auto&& x) { (o->*_m)(std::forward<decltype(x)>(x)); });
        }
    }

private:
    M _m;
};

// An operation written beside the type rather than in it: a free function taking the owner
// first, then no parameter or one (for calls data needs that the type's own members do not fit).
template <typename Owner, typename F, typename... P>
class FreeEntry final : public EntryPoint {
public:
    static_assert(sizeof...(P) <= 1, "an entry point takes at most one argument");
    FreeEntry(std::string n, F f) : EntryPoint(std::move(n), detail::KindOfParams<P...>(), detail::TypeOfParams<P...>()), _f(f) {}
    bool Call(void* self, const ArgValue& arg) const override {
        Owner& o = *detail::OwnerCast<Owner>(self);
        if constexpr (sizeof...(P) == 0) {
            _f(o);
            return true;
        } else {
            return detail::WithArg<P...>(arg, [&](auto&& x) { _f(o, std::forward<decltype(x)>(x)); });
        }
    }

private:
    F _f;
};

template <typename F, typename... P>
class StaticEntry final : public EntryPoint {
public:
    static_assert(sizeof...(P) <= 1, "an entry point takes at most one argument");
    StaticEntry(std::string n, F f) : EntryPoint(std::move(n), detail::KindOfParams<P...>(), detail::TypeOfParams<P...>()), _f(f) {}
    bool Call(void*, const ArgValue& arg) const override {
        if constexpr (sizeof...(P) == 0) {
            _f();
            return true;
        } else {
            return detail::WithArg<P...>(arg, [&](auto&& x) { _f(std::forward<decltype(x)>(x)); });
        }
    }

private:
    F _f;
};

// ---------------------------------------------------------------------------------------------
// Enums by name

struct EnumTable {
    std::vector<std::pair<std::string, long long>> entries;
    [[nodiscard]] const std::string* NameOf(long long value) const;
    [[nodiscard]] std::optional<long long> ValueOf(std::string_view name) const;
};
// Splits "A, B, C" into names, pairing them with the values in order.
EnumTable MakeEnumTable(const char* names, std::vector<long long> values);
template <typename E>
EnumTable MakeEnumTableOf(const char* names, std::initializer_list<E> values) {
    std::vector<long long> v;
    for (E e : values) v.push_back(static_cast<long long>(e));
    return MakeEnumTable(names, std::move(v));
}

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { CrosswireEnumTable(e) } -> std::same_as<const EnumTable&>;
};

// ---------------------------------------------------------------------------------------------
// Value traits: how one C++ value type is read, written, copied and remapped

template <typename V, typename = void>
struct ValueTraits;

template <typename V>
concept Serialisable = requires(V& v, const V& cv, const Json& j, Json& out, DataReader& r, DataWriter& w, const CopyMap& m) {
    ValueTraits<V>::Read(v, j, r);
    ValueTraits<V>::Write(cv, w, out);
    ValueTraits<V>::Remap(v, m);
    { ValueTraits<V>::HasRefs() } -> std::same_as<bool>;
};

// Plain values: bool, numbers, strings, vectors.
template <typename V>
struct PlainTraits {
    static bool HasRefs() { return false; }
    static void Remap(V&, const CopyMap&) {}
    static void Copy(V& dst, const V& src) { dst = src; }
};

// Each value type reads from and writes into JSON values it only names here (the JSON type is
// complete in registry.cpp, not in this header), so registering a type costs no JSON parser.
// `Write(v, w, out)` fills `out`; the plain types also return their value (`Write(v, w)`).
#define CROSSWIRE_PLAIN_TRAITS(V)                              \
    template <>                                                \
    struct ValueTraits<V> : PlainTraits<V> {                   \
        static void Read(V& v, const Json& j, DataReader& r);  \
        static void Write(const V& v, DataWriter& w, Json& out); \
        static Json Write(const V& v, DataWriter& w);          \
    };
CROSSWIRE_PLAIN_TRAITS(bool)
CROSSWIRE_PLAIN_TRAITS(int)
CROSSWIRE_PLAIN_TRAITS(float)
CROSSWIRE_PLAIN_TRAITS(std::string)
CROSSWIRE_PLAIN_TRAITS(Vec2)
CROSSWIRE_PLAIN_TRAITS(Vec3)
#undef CROSSWIRE_PLAIN_TRAITS

// Rotations are Euler degrees in data.
template <>
struct ValueTraits<Quat> : PlainTraits<Quat> {
    static void Read(Quat& v, const Json& j, DataReader& r);
    static void Write(const Quat& v, DataWriter& w, Json& out);
    static Json Write(const Quat& v, DataWriter& w);
    static Json WriteEuler(Vec3 euler);
};

namespace detail {
// The JSON work of the value templates below, done in registry.cpp.
long long ReadEnum(const Json& j, DataReader& r, const EnumTable& table);
void WriteEnum(const EnumTable& table, long long value, Json& out);
// Defers a reference (nothing for null). Once the file is built, `assign(slot, o)` fills the
// reference at `slot` with what the value named, or returns false when that is not of the wanted
// kind. A plain function and a slot rather than a closure, so a reference field's type costs its
// sources no function wrapper of its own.
void ReadRef(const Json& j, DataReader& r, std::string wanted, void* slot, bool (*assign)(void* slot, Object* o));
// null for no target.
void WriteRef(DataWriter& w, const Object* target, Json& out);
// The asset path a value names, or nullptr for null; fails on anything else.
const std::string* ReadAssetPath(const Json& j, DataReader& r);
void WriteNull(Json& out);
void WriteString(const std::string& text, Json& out);
// The element count of an array; fails with `what` on anything else.
size_t ReadArraySize(const Json& j, DataReader& r, const char* what);
const Json& ArrayElement(const Json& j, size_t index);
// The listeners of `{"append": [...]}`, the form that adds to a signal's list instead of replacing
// it, or nullptr when `j` is not that form. Any other key beside "append" is an error.
const Json* AppendedListeners(const Json& j, DataReader& r);
// Makes `out` an empty array; AppendElement adds a null element to fill in.
void WriteArray(Json& out);
Json& AppendElement(Json& out);
// Calls f for each member of an object; fails (naming the record) on anything else.
void ReadMembers(const Json& j, DataReader& r, const std::string& record,
                 const std::function<void(const std::string& key, const Json& value)>& f);
// Makes `out` an empty object; ObjectMember adds a null member to fill in.
void WriteObject(Json& out);
Json& ObjectMember(Json& out, const std::string& key);
}  // namespace detail

// An object's layer in data: its number, or its name in the physics settings.
int ReadLayer(const Json& j, DataReader& r);

// Layer masks: a number, or a list of layer names (and numbers) from the physics settings.
template <>
struct ValueTraits<LayerMask> : PlainTraits<LayerMask> {
    static void Read(LayerMask& v, const Json& j, DataReader& r);
    static void Write(const LayerMask& v, DataWriter& w, Json& out);
    static Json Write(const LayerMask& v, DataWriter& w);
};

template <NamedEnum E>
struct ValueTraits<E> : PlainTraits<E> {
    static void Read(E& v, const Json& j, DataReader& r) {
        v = static_cast<E>(detail::ReadEnum(j, r, CrosswireEnumTable(E{})));
    }
    static void Write(const E& v, DataWriter&, Json& out) {
        detail::WriteEnum(CrosswireEnumTable(E{}), static_cast<long long>(v), out);
    }
};

// References to objects, transforms and components of the same file.
template <typename T>
struct ValueTraits<Ref<T>> {
    static bool HasRefs() { return true; }
    static void Copy(Ref<T>& dst, const Ref<T>& src) { dst = src; }
    static void Remap(Ref<T>& v, const CopyMap& m) {
        if (T* t = v.get()) v = m.Remap(t);
    }
    static void Read(Ref<T>& v, const Json& j, DataReader& r) {
        v = Ref<T>();
        detail::ReadRef(j, r, WantedName(), &v, &Assign);
    }
    static bool Assign(void* slot, Object* o) {
        T* t = ObjectAs<T>(o);
        if (!t) return false;
        *static_cast<Ref<T>*>(slot) = Ref<T>(t);
        return true;
    }
    static void Write(const Ref<T>& v, DataWriter& w, Json& out) {
        T* t = v.get();
        detail::WriteRef(w, t ? detail::AsObject(t) : nullptr, out);
    }
    static std::string WantedName() {
        if constexpr (std::is_same_v<T, GameObject>) return "an object";
        else if constexpr (std::is_same_v<T, Transform>) return "a transform";
        else return "a component of type " + TypeOf<T>().name;
    }
};

// Asset references by logical path.
template <typename T>
struct ValueTraits<std::shared_ptr<T>> {
    static bool HasRefs() { return false; }
    static void Copy(std::shared_ptr<T>& dst, const std::shared_ptr<T>& src) { dst = src; }
    static void Remap(std::shared_ptr<T>&, const CopyMap&) {}
    static void Read(std::shared_ptr<T>& v, const Json& j, DataReader& r) {
        v.reset();
        const std::string* found = detail::ReadAssetPath(j, r);
        if (!found) return;
        const std::string& path = *found;
        try {
            v = Assets::Load<T>(path);
        } catch (const Error& e) {
            r.Fail(e.what());
        }
        if (!v) r.Fail("no asset '" + path + "'");
    }
    static void Write(const std::shared_ptr<T>& v, DataWriter&, Json& out) {
        if (!v) return detail::WriteNull(out);
        if constexpr (std::is_base_of_v<Asset, T>) detail::WriteString(v->path(), out);
        else detail::WriteString(Assets::PathOf(v.get()), out);
    }
};

template <typename E>
struct ValueTraits<std::vector<E>> {
    static bool HasRefs() { return ValueTraits<E>::HasRefs(); }
    static void Copy(std::vector<E>& dst, const std::vector<E>& src) {
        if constexpr (std::is_trivially_copyable_v<E> || std::is_same_v<E, std::string>) {
            dst = src;
        } else {
            dst.resize(src.size());
            for (size_t i = 0; i < src.size(); ++i) ValueTraits<E>::Copy(dst[i], src[i]);
        }
    }
    static void Remap(std::vector<E>& v, const CopyMap& m) {
        for (E& e : v) ValueTraits<E>::Remap(e, m);
    }
    static void Read(std::vector<E>& v, const Json& j, DataReader& r) {
        const size_t n = detail::ReadArraySize(j, r, "expected an array");
        // Sized before any element is read: deferred references point into the elements.
        v.clear();
        v.resize(n);
        for (size_t i = 0; i < n; ++i) {
            DataReader::Scope s(r, i);
            ValueTraits<E>::Read(v[i], detail::ArrayElement(j, i), r);
        }
    }
    static void Write(const std::vector<E>& v, DataWriter& w, Json& out) {
        detail::WriteArray(out);
        for (const E& e : v) ValueTraits<E>::Write(e, w, detail::AppendElement(out));
    }
};

// ---------------------------------------------------------------------------------------------
// Fields

class FieldBinding {
public:
    explicit FieldBinding(std::string n) : name(std::move(n)) {}
    virtual ~FieldBinding() = default;
    std::string name;
    // Some value below it is a reference (remapped by copies).
    bool hasRefs = false;
    // `owner` is the registered root pointer: Component* for components, Asset* for assets,
    // the record itself for records.
    virtual void Read(void* owner, const Json& j, DataReader& r) const = 0;
    // A binding gives one of the two writes; each one's default goes through the other.
    [[nodiscard]] virtual Json Write(const void* owner, DataWriter& w) const;
    virtual void WriteTo(const void* owner, DataWriter& w, Json& out) const;
    virtual void Copy(void* dst, const void* src) const = 0;
    virtual void Remap(void* owner, const CopyMap& m) const = 0;
};

namespace detail {
template <typename T>
T* OwnerCast(void* p) {
    if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(static_cast<Component*>(p));
    else if constexpr (std::is_base_of_v<Asset, T>) return static_cast<T*>(static_cast<Asset*>(p));
    else return static_cast<T*>(p);
}
template <typename T>
const T* OwnerCast(const void* p) {
    return OwnerCast<T>(const_cast<void*>(p));
}
// The root pointer of an object of a registered type, as FieldBinding expects it.
template <typename T>
void* RootOf(T* p) {
    if constexpr (std::is_base_of_v<Component, T>) return static_cast<Component*>(p);
    else if constexpr (std::is_base_of_v<Asset, T>) return static_cast<Asset*>(p);
    else return p;
}
}  // namespace detail

// The reading, writing, copying and remapping of one value type, shared by every field of that
// type whatever its owner: a member field adds only where its value lives. The common value types
// are instantiated once in registry.cpp (below), so a component's registration compiles little
// more than its members' accessors.
template <typename V>
class ValueField : public FieldBinding {
public:
    explicit ValueField(std::string n) : FieldBinding(std::move(n)) { hasRefs = ValueTraits<V>::HasRefs(); }
    void Read(void* owner, const Json& j, DataReader& r) const override { ValueTraits<V>::Read(At(owner), j, r); }
    void WriteTo(const void* owner, DataWriter& w, Json& out) const override {
        ValueTraits<V>::Write(At(const_cast<void*>(owner)), w, out);
    }
    void Copy(void* dst, const void* src) const override { ValueTraits<V>::Copy(At(dst), At(const_cast<void*>(src))); }
    void Remap(void* owner, const CopyMap& m) const override { ValueTraits<V>::Remap(At(owner), m); }

protected:
    // The value inside an owner (its registered root pointer).
    [[nodiscard]] virtual V& At(void* owner) const = 0;
};

extern template class ValueField<bool>;
extern template class ValueField<int>;
extern template class ValueField<float>;
extern template class ValueField<std::string>;
extern template class ValueField<Vec2>;
extern template class ValueField<Vec3>;
extern template class ValueField<Quat>;
extern template class ValueField<LayerMask>;
extern template class ValueField<Ref<GameObject>>;
extern template class ValueField<Ref<Transform>>;
extern template class ValueField<std::vector<float>>;
extern template class ValueField<std::vector<int>>;
extern template class ValueField<std::vector<std::string>>;
extern template class ValueField<std::vector<Vec3>>;
extern template class ValueField<std::vector<Ref<GameObject>>>;
extern template class ValueField<std::vector<Ref<Transform>>>;

template <typename Owner, typename V>
class MemberField final : public ValueField<V> {
public:
    MemberField(std::string n, V Owner::*m) : ValueField<V>(std::move(n)), _m(m) {}

protected:
    [[nodiscard]] V& At(void* owner) const override { return detail::OwnerCast<Owner>(owner)->*_m; }

private:
    V Owner::*_m;
};

// A property: serialised through its getter and setter.
template <typename Owner, typename V, typename G, typename S>
class PropertyField final : public FieldBinding {
public:
    PropertyField(std::string n, G g, S s) : FieldBinding(std::move(n)), _get(g), _set(s) {}
    void Read(void* owner, const Json& j, DataReader& r) const override {
        V v{};
        ValueTraits<V>::Read(v, j, r);
        (detail::OwnerCast<Owner>(owner)->*_set)(v);
    }
    void WriteTo(const void* owner, DataWriter& w, Json& out) const override {
        const V v = (detail::OwnerCast<Owner>(owner)->*_get)();
        ValueTraits<V>::Write(v, w, out);
    }
    void Copy(void* dst, const void* src) const override {
        (detail::OwnerCast<Owner>(dst)->*_set)((detail::OwnerCast<Owner>(src)->*_get)());
    }
    void Remap(void*, const CopyMap&) const override {}

private:
    G _get;
    S _set;
};

// ---------------------------------------------------------------------------------------------
// What the registry knows about one type

// Records are plain structs (and static-only holders such as a service with static entry points).
enum class TypeKind { Component, Asset, Record };

struct TypeReflection {
    std::string name;
    TypeKind kind = TypeKind::Record;
    // The engine's TypeInfo (components and assets); nullptr for records.
    TypeInfo* info = nullptr;
    const TypeReflection* base = nullptr;
    std::vector<std::unique_ptr<FieldBinding>> ownFields;
    std::vector<std::unique_ptr<EntryPoint>> ownEntries;
    std::vector<std::unique_ptr<EntryPoint>> staticEntries;
    // Makes a fresh data asset of this type.
    std::shared_ptr<Asset> (*createAsset)() = nullptr;

    // Every field, the base's first (built on first use, then a flat table).
    [[nodiscard]] const std::vector<const FieldBinding*>& fields() const;
    // Only the fields holding references somewhere below them.
    [[nodiscard]] const std::vector<const FieldBinding*>& refFields() const;
    [[nodiscard]] const FieldBinding* FindField(std::string_view n) const;
    // An entry point of this type or a base; nullptr when there is none.
    [[nodiscard]] const EntryPoint* FindEntry(std::string_view n) const;
    [[nodiscard]] const EntryPoint* FindStatic(std::string_view n) const;
    // This type or one derived from it.
    [[nodiscard]] bool Is(const TypeReflection& other) const;

private:
    void Flatten() const;
    mutable bool _flat = false;
    mutable std::vector<const FieldBinding*> _fields;
    mutable std::vector<const FieldBinding*> _refFields;
};

namespace detail {
void AddNamed(TypeReflection& t);
void FinishType(TypeReflection& t);
}  // namespace detail

template <typename T>
TypeReflection& ReflectionOf();

// Filled in by the type's Register function.
template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeReflection& t) : _t(t) {}

    TypeBuilder& Name(std::string name) {
        _t.name = std::move(name);
        return *this;
    }
    template <typename B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>, "a base must be a base class");
        _t.base = &ReflectionOf<B>();
        if (_t.info) _t.info->base = &TypeOf<B>();
        return *this;
    }
    template <typename C, typename V>
    TypeBuilder& Field(std::string name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the type");
        static_assert(Serialisable<V>, "this field type has no data form");
        _t.ownFields.push_back(std::make_unique<MemberField<T, V>>(std::move(name), static_cast<V T::*>(member)));
        return *this;
    }
    // Serialised through getter and setter; the setter is also the entry point "set_<name>".
    template <typename G, typename S>
    TypeBuilder& Property(std::string name, G getter, S setter) {
        using V = std::remove_cvref_t<decltype((std::declval<T&>().*getter)())>;
        static_assert(Serialisable<V>, "this property type has no data form");
        _t.ownEntries.push_back(MakeEntry("set_" + name, setter));
        _t.ownFields.push_back(std::make_unique<PropertyField<T, V, G, S>>(std::move(name), getter, setter));
        return *this;
    }
    // A public operation data may call: no parameter or one of bool, int, float, string, Vec2,
    // Vec3, an object/component pointer (or any type a signal raises by reference). Also a free
    // function taking the type first, `void (*)(T&[, P])`.
    template <typename M>
    TypeBuilder& EntryPoint(std::string name, M method) {
        _t.ownEntries.push_back(MakeEntry(std::move(name), method));
        return *this;
    }
    // A field whose data form the value traits do not give (a bit set read as flag names, a
    // value whose loader lives in a higher layer): the binding does the reading and writing.
    TypeBuilder& CustomField(std::unique_ptr<FieldBinding> field) {
        _t.ownFields.push_back(std::move(field));
        return *this;
    }
    // A static operation, called from data as "TypeName.name".
    template <typename F>
    TypeBuilder& StaticEntryPoint(std::string name, F fn) {
        _t.staticEntries.push_back(MakeStatic(std::move(name), fn));
        return *this;
    }

private:
    template <typename C, typename R, typename... P>
    static std::unique_ptr<engine::EntryPoint> MakeEntry(std::string name, R (C::*m)(P...)) {
        static_assert(std::is_base_of_v<C, T>, "the operation must belong to the type");
        return std::make_unique<MethodEntry<T, R (C::*)(P...), P...>>(std::move(name), m);
    }
    template <typename C, typename R, typename... P>
    static std::unique_ptr<engine::EntryPoint> MakeEntry(std::string name, R (C::*m)(P...) const) {
        static_assert(std::is_base_of_v<C, T>, "the operation must belong to the type");
        return std::make_unique<MethodEntry<T, R (C::*)(P...) const, P...>>(std::move(name), m);
    }
    template <typename R, typename C, typename... P>
    static std::unique_ptr<engine::EntryPoint> MakeEntry(std::string name, R (*f)(C&, P...)) {
        static_assert(std::is_base_of_v<C, T>, "the operation must take the type");
        return std::make_unique<FreeEntry<T, R (*)(C&, P...), P...>>(std::move(name), f);
    }
    template <typename R, typename... P>
    static std::unique_ptr<engine::EntryPoint> MakeStatic(std::string name, R (*f)(P...)) {
        return std::make_unique<StaticEntry<R (*)(P...), P...>>(std::move(name), f);
    }

    TypeReflection& _t;
};

namespace detail {
template <typename T>
std::unique_ptr<Component> CloneByFields(const Component& src);
template <typename T>
void RemapByFields(Component& copy, const CopyMap& map);
}  // namespace detail

// The registry entry of T, registered on first use through T::Register (or a free
// RegisterType(TypeBuilder<T>&) found beside T).
template <typename T>
TypeReflection& ReflectionOf() {
    static TypeReflection* r = [] {
        auto* t = new TypeReflection();
        if constexpr (std::is_base_of_v<Component, T>) t->kind = TypeKind::Component;
        else if constexpr (std::is_base_of_v<Asset, T>) t->kind = TypeKind::Asset;
        else t->kind = TypeKind::Record;
        if (t->kind != TypeKind::Record) {
            t->info = &TypeOf<T>();
            t->info->reflection = t;
        }
        t->name = DemangledName(typeid(T));
        TypeBuilder<T> b(*t);
        if constexpr (requires { T::Register(b); }) T::Register(b);
        else if constexpr (requires { RegisterType(b); }) RegisterType(b);
        if constexpr (std::is_base_of_v<Component, T>) {
            if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
                t->info->clone = &detail::CloneByFields<T>;
            }
            t->info->remap = &detail::RemapByFields<T>;
        }
        if constexpr (std::is_base_of_v<Asset, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            t->createAsset = [] { return std::shared_ptr<Asset>(std::make_shared<T>()); };
        }
        if (t->info) t->info->name = t->name;
        detail::FinishType(*t);
        return t;
    }();
    return *r;
}

namespace detail {
template <typename T>
std::unique_ptr<Component> CloneByFields(const Component& src) {
    auto copy = std::make_unique<T>();
    static_cast<Component&>(*copy).set_enabled(src.enabled());
    const TypeReflection& t = ReflectionOf<T>();
    const void* from = static_cast<const Component*>(&src);
    void* to = static_cast<Component*>(copy.get());
    for (const FieldBinding* f : t.fields()) f->Copy(to, from);
    return copy;
}
template <typename T>
void RemapByFields(Component& copy, const CopyMap& map) {
    void* p = &copy;
    for (const FieldBinding* f : ReflectionOf<T>().refFields()) f->Remap(p, map);
}
}  // namespace detail

template <typename T>
concept HasRegister = requires(TypeBuilder<T>& b) { T::Register(b); } || requires(TypeBuilder<T>& b) { RegisterType(b); };

// Records (plain structs) as field values.
template <typename R>
    requires(std::is_class_v<R> && HasRegister<R> && !std::is_base_of_v<Component, R> && !std::is_base_of_v<Asset, R>)
struct ValueTraits<R> {
    static bool HasRefs() { return !ReflectionOf<R>().refFields().empty(); }
    static void Copy(R& dst, const R& src) {
        for (const FieldBinding* f : ReflectionOf<R>().fields()) f->Copy(&dst, &src);
    }
    static void Remap(R& v, const CopyMap& m) {
        for (const FieldBinding* f : ReflectionOf<R>().refFields()) f->Remap(&v, m);
    }
    static void Read(R& v, const Json& j, DataReader& r) {
        const TypeReflection& t = ReflectionOf<R>();
        detail::ReadMembers(j, r, t.name, [&](const std::string& key, const Json& value) {
            DataReader::Scope s(r, key);
            const FieldBinding* f = t.FindField(key);
            if (!f) r.Fail("unknown field of record " + t.name);
            f->Read(&v, value, r);
        });
    }
    static void Write(const R& v, DataWriter& w, Json& out) {
        detail::WriteObject(out);
        for (const FieldBinding* f : ReflectionOf<R>().fields()) f->WriteTo(&v, w, detail::ObjectMember(out, f->name));
    }
};

// ---------------------------------------------------------------------------------------------
// Signals wired in data

// One listener a data file connected to a signal: a target (a component, a data asset or a
// type's static operation), an entry point and its argument.
struct WiredListener {
    enum class Target { Component, Asset, Static };
    enum class Arg { None, Fixed, Raised };
    Target target = Target::Component;
    Arg arg = Arg::None;
    // The type named in data and the entry point found on it.
    const TypeReflection* type = nullptr;
    const EntryPoint* entry = nullptr;
    // Component targets: the component (checked through its id before every call).
    ObjectId componentId;
    Component* component = nullptr;
    std::shared_ptr<Asset> asset;
    ArgValue fixed;

    // Calls the entry point; a target that is gone is skipped.
    void Call(const ArgValue& raised) const;
    [[nodiscard]] ObjectId targetId() const { return target == Target::Component ? componentId : ObjectId{}; }
    // A copy aimed at the copies of its target and fixed object, or nullptr when neither moved.
    [[nodiscard]] std::shared_ptr<WiredListener> Remapped(const CopyMap& map) const;
};

namespace detail {
// Reads one listener description. `raisedKind`/`raisedType` describe what the signal raises
// (nullptr type for a signal of several values, which cannot pass them on). `setTarget` is told
// the target's id once the file's references are resolved.
std::shared_ptr<WiredListener> ReadWired(const Json& j, DataReader& r, ParamKind raisedKind, const std::type_info* raisedType,
                                         bool canRaise, std::function<void(ObjectId)> setTarget);
Json WriteWired(const WiredListener& l, DataWriter& w);
void WriteWired(const WiredListener& l, DataWriter& w, Json& out);

template <typename A>
ArgValue ToArg(A&& a) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) return ArgValue(static_cast<bool>(a));
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return ArgValue(static_cast<int>(a));
    else if constexpr (std::is_floating_point_v<D>) return ArgValue(static_cast<float>(a));
    else if constexpr (std::is_convertible_v<D, std::string_view>) return ArgValue(std::string(std::string_view(a)));
    else if constexpr (std::is_same_v<D, Vec2> || std::is_same_v<D, Vec3>) return ArgValue(a);
    else if constexpr (std::is_pointer_v<D> && std::is_class_v<std::remove_pointer_t<D>>) {
        const Object* o = a ? AsObject(a) : nullptr;
        return ArgValue(Ref<Object>(const_cast<Object*>(o)));
    } else {
        return ArgValue(PassThrough{&typeid(D), const_cast<void*>(static_cast<const void*>(&a))});
    }
}
}  // namespace detail

template <typename... Args>
struct ValueTraits<Signal<Args...>> {
    using S = Signal<Args...>;
    static bool HasRefs() { return true; }
    static void Copy(S& dst, const S& src) { dst = src; }
    static typename S::Fn MakeFn(std::shared_ptr<const WiredListener> wl) {
        return [wl = std::move(wl)](Args... a) {
            if constexpr (sizeof...(Args) == 1) wl->Call(detail::ToArg(a...));
            else wl->Call(ArgValue());
        };
    }
    static void Remap(S& s, const CopyMap& m) {
        for (auto& l : s.mutableListeners()) {
            if (!l.wired || l.removed) continue;
            std::shared_ptr<WiredListener> moved = l.wired->Remapped(m);
            if (!moved) continue;
            l.target = moved->targetId();
            l.fn = MakeFn(moved);
            l.wired = std::move(moved);
        }
    }
    static void Read(S& s, const Json& given, DataReader& r) {
        const Json* appended = detail::AppendedListeners(given, r);
        const Json& j = appended ? *appended : given;
        const size_t n = detail::ReadArraySize(j, r, "expected a list of listeners, or {\"append\": [listeners]}");
        if (!appended) s.RemoveAllListeners();
        ParamKind kind = ParamKind::None;
        const std::type_info* type = nullptr;
        if constexpr (sizeof...(Args) == 1) {
            kind = detail::KindOfParams<Args...>();
            type = detail::TypeOfParams<Args...>();
        }
        for (size_t i = 0; i < n; ++i) {
            DataReader::Scope scope(r, i);
            S* signal = &s;
            const size_t index = s.listeners().size();
            auto wl = detail::ReadWired(detail::ArrayElement(j, i), r, kind, type, sizeof...(Args) <= 1, [signal, index](ObjectId id) {
                if (index < signal->listeners().size()) signal->mutableListeners()[index].target = id;
            });
            s.AddWired(MakeFn(wl), wl->targetId(), wl);
        }
    }
    static void Write(const S& s, DataWriter& w, Json& out) {
        detail::WriteArray(out);
        for (const auto& l : s.listeners())
            if (l.wired && !l.removed) detail::WriteWired(*l.wired, w, detail::AppendElement(out));
    }
};

extern template class ValueField<Signal<>>;
extern template class ValueField<Signal<bool>>;
extern template class ValueField<Signal<int>>;
extern template class ValueField<Signal<float>>;

// The registry entry of a type by its data name, or nullptr.
const TypeReflection* FindType(std::string_view name);
// The registry entry of a component's concrete type, or nullptr when it is not registered.
const TypeReflection* ReflectionOf(const TypeInfo& info);
// Every registered type, in name order.
std::vector<const TypeReflection*> RegisteredTypes();

#define CROSSWIRE_CONCAT_INNER(a, b) a##b
#define CROSSWIRE_CONCAT(a, b) CROSSWIRE_CONCAT_INNER(a, b)
// Registers T before main (the game links its libraries whole, so nothing is dropped).
#define CROSSWIRE_REGISTER(T)                                                                                    \
    [[maybe_unused]] static const ::engine::TypeReflection& CROSSWIRE_CONCAT(crosswireRegistered_, __COUNTER__) = \
        ::engine::ReflectionOf<T>();
// Names an enum's values for data: CROSSWIRE_ENUM(ClipType, Music, Voice, Effect), in the
// enum's namespace.
#define CROSSWIRE_ENUM(E, ...)                                                                       \
    [[maybe_unused]] inline const ::engine::EnumTable& CrosswireEnumTable(E) {                        \
        using enum E;                                                                                 \
        static const ::engine::EnumTable table = ::engine::MakeEnumTableOf<E>(#__VA_ARGS__, {__VA_ARGS__}); \
        return table;                                                                                 \
    }

}  // namespace engine
