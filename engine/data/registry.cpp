/*
 * Holds the table of named types and the conversions between JSON, text and typed values. A reader
 * finds a type's field bindings by name, and ValueTraits checks and stores the plain values,
 * failing with an Error that names file, object and field. References to objects cannot be settled
 * while reading, so Defer queues them and ResolveAll assigns them afterwards. ReadWired uses both:
 * it finds a listener's entry point, checks the argument early where the type is known, and leaves
 * component targets to the queue. Types must be registered before data naming them is read.
 */
#include "engine/data/registry.h"

#include "engine/core/checked_number.h"
#include "engine/core/float_chars.h"
#include "engine/core/log.h"
#include "engine/data/json.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>

namespace engine {
namespace {

// Keyed by type name; std::less<> allows a lookup by string_view without building a string. The
// static sits inside the function so that types registering during static initialization find it
// built.
std::map<std::string, TypeReflection*, std::less<>>& Named() {
    static std::map<std::string, TypeReflection*, std::less<>> named;
    return named;
}

// Blanks inside the text stay, and text of nothing but blanks gives an empty string. The casts to
// unsigned char are needed because std::isspace is undefined for negative char values.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// The number has to fill the trimmed text: " 2.5 " gives 2.5, while "2.5m" leaves the end pointer
// at the m and gives nothing.
std::optional<float> ParseFloat(std::string_view text) {
    // The copy also supplies the terminator strtof needs, which a string_view does not promise.
    const std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const float v = std::strtof(t.c_str(), &end);
    if (end != t.c_str() + t.size()) return std::nullopt;
    return v;
}

// Takes whole numbers: "12" gives 12, but in "12.5" the parse stops at the point, short of the
// end, and the result is empty.
std::optional<int> ParseInt(std::string_view text) {
    const std::string t = Trim(text);
    int v = 0;
    auto [p, ec] = engine::FromChars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size() || t.empty()) return std::nullopt;
    return v;
}

// One bad piece discards everything, so "1,x,3" gives an empty list rather than two numbers. The
// vector conversions compare the count, which turns that empty list into a failed conversion.
std::vector<float> ParseFloats(std::string_view text) {
    std::vector<float> out;
    std::string piece;
    auto flush = [&]() -> bool {
        // A run of separators counts as one: in "1, 2" the blank after the comma finds an empty
        // piece and adds nothing.
        if (Trim(piece).empty()) return true;
        auto v = ParseFloat(piece);
        piece.clear();
        if (!v) return false;
        out.push_back(*v);
        return true;
    };
    for (char c : text) {
        if (c == ',' || c == ' ' || c == ';') {
            if (!flush()) return {};
        } else {
            piece += c;
        }
    }
    // The last number has no separator after it and is still waiting in piece when the loop ends.
    if (!flush()) return {};
    return out;
}

const char* KindName(ParamKind k) {
    switch (k) {
        case ParamKind::None: return "no argument";
        case ParamKind::Bool: return "a bool";
        case ParamKind::Int: return "an int";
        case ParamKind::Float: return "a float";
        case ParamKind::String: return "a string";
        case ParamKind::Vec2: return "a Vec2";
        case ParamKind::Vec3: return "a Vec3";
        case ParamKind::Object: return "an object";
        case ParamKind::Other: return "a value with no data form";
    }
    return "?";
}

// The kinds that ArgAsBool, ArgAsInt and ArgAsFloat convert into one another, so a signal raising
// one may drive an entry point taking another.
bool Numeric(ParamKind k) { return k == ParamKind::Bool || k == ParamKind::Int || k == ParamKind::Float; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// DataReader / DataWriter

DataReader::Scope::Scope(DataReader& reader, std::string_view field) : r(reader), old(reader._field.size()) {
    // Nested names join with a dot and indices attach without one: items, then index 2, then name,
    // reads items[2].name. old holds the path's length from before the addition.
    if (!r._field.empty()) r._field += '.';
    r._field += field;
}

DataReader::Scope::Scope(DataReader& reader, size_t index) : r(reader), old(reader._field.size()) {
    r._field += fmt::format("[{}]", index);
}

// A dash stands for an object or field that is not set, so the message keeps the same shape.
std::string DataReader::Where() const {
    return fmt::format("{}: object '{}': field '{}'", _file, _object.empty() ? "-" : _object, _field.empty() ? "-" : _field);
}

void DataReader::Fail(std::string_view what) const { throw Error(fmt::format("{}: {}", Where(), what)); }

// One reference waiting for ResolveAll. The place is stored as text because the reader's field
// path has moved on by the time the reference is looked up. wanted says in words what assign
// accepts, for the error message.
struct DataReader::Pending {
    Json ref;
    std::string where;
    std::string wanted;
    std::function<bool(Object*)> assign;
};

DataReader::DataReader(std::string file) : _file(std::move(file)) {}

// Defined here because destroying the queue needs Pending to be complete, and its definition is in
// this source.
DataReader::~DataReader() = default;

// assign runs later, inside ResolveAll, so whatever it captures by address must still be there
// then. It returns false to refuse an object of the wrong type.
void DataReader::Defer(const Json& ref, std::string wanted, std::function<bool(Object*)> assign) {
    _pending.push_back({ref, Where(), std::move(wanted), std::move(assign)});
}

// The plain reader knows no objects, so a reference deferred to it ends as a dangling one.
Object* DataReader::Lookup(const Json&) const { return nullptr; }

// Call it once everything the references may name exists. The first reference that fails throws,
// and those after it stay unassigned.
void DataReader::ResolveAll() {
    // Assignments may defer nothing more, but iterate by index in case they do.
    for (size_t i = 0; i < _pending.size(); ++i) {
        Pending& p = _pending[i];
        Object* o = Lookup(p.ref);
        if (!o) throw Error(fmt::format("{}: dangling reference {}", p.where, p.ref.dump()));
        if (!p.assign(o)) throw Error(fmt::format("{}: reference {} does not name {}", p.where, p.ref.dump(), p.wanted));
    }
    _pending.clear();
}

// The plain writer has no scene to name objects in, so it refuses rather than write a reference
// that could not be read back.
Json DataWriter::RefTo(const Object*) const { throw Error("references to objects can only be written with their scene"); }

// JSON has no infinity or NaN, so those become null. Whole numbers below 1e15 in size are written
// as integers: 3.0f gives 3 and not 3.0.
Json DataWriter::Float(float v) {
    if (!std::isfinite(v)) return nullptr;
    if (v == std::trunc(v) && std::fabs(v) < 1e15f) return static_cast<long long>(v);
    // The shortest text that reads back as the same float, so 0.1f is written as 0.1.
    char buf[32];
    auto [p, ec] = engine::ToChars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return static_cast<double>(v);
    // The string built from buf up to p gives strtod its terminator. For 0.1f the text 0.1 becomes
    // the double 0.1, where a plain cast would give about 0.10000000149.
    return std::strtod(std::string(buf, p).c_str(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Plain values

void ValueTraits<bool>::Read(bool& v, const Json& j, DataReader& r) {
    if (!j.is_boolean()) r.Fail("expected true or false");
    v = j.get<bool>();
}
Json ValueTraits<bool>::Write(const bool& v, DataWriter&) { return v; }

Json ValueTraits<int>::Write(const int& v, DataWriter&) { return v; }

// The number is read as a double and then narrowed with a check, so 1e300 is an error and not an
// infinity. v is written after both checks, so a failure leaves it as it was.
void ValueTraits<float>::Read(float& v, const Json& j, DataReader& r) {
    if (!j.is_number()) r.Fail("expected a number");
    const std::optional<float> f = CheckedFloat(j.get<double>());
    if (!f) r.Fail("number beyond float range");
    v = *f;
}
Json ValueTraits<float>::Write(const float& v, DataWriter&) { return DataWriter::Float(v); }

void ValueTraits<std::string>::Read(std::string& v, const Json& j, DataReader& r) {
    if (!j.is_string()) r.Fail("expected a string");
    v = j.get<std::string>();
}
Json ValueTraits<std::string>::Write(const std::string& v, DataWriter&) { return v; }

// The filling form of each plain write.
void ValueTraits<bool>::Write(const bool& v, DataWriter& w, Json& out) { out = Write(v, w); }
void ValueTraits<int>::Write(const int& v, DataWriter& w, Json& out) { out = Write(v, w); }
void ValueTraits<float>::Write(const float& v, DataWriter& w, Json& out) { out = Write(v, w); }
void ValueTraits<std::string>::Write(const std::string& v, DataWriter& w, Json& out) { out = Write(v, w); }
void ValueTraits<Vec2>::Write(const Vec2& v, DataWriter& w, Json& out) { out = Write(v, w); }
void ValueTraits<Vec3>::Write(const Vec3& v, DataWriter& w, Json& out) { out = Write(v, w); }
void ValueTraits<Quat>::Write(const Quat& v, DataWriter& w, Json& out) { out = Write(v, w); }
void ValueTraits<LayerMask>::Write(const LayerMask& v, DataWriter& w, Json& out) { out = Write(v, w); }

void ValueTraits<int>::Read(int& v, const Json& j, DataReader& r) {
    if (j.is_number_integer()) {
        const long long x = j.get<long long>();
        if (x < INT32_MIN || x > INT32_MAX) r.Fail("integer out of range");
        v = static_cast<int>(x);
        return;
    }
    // A float without a fraction is as good as an integer: 5.0 gives 5, while 5.5 falls through to
    // the error.
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // The range is tested before the cast, because converting a double beyond int's range is
        // undefined.
        if (d == std::trunc(d) && d >= INT32_MIN && d <= INT32_MAX) {
            v = static_cast<int>(d);
            return;
        }
    }
    r.Fail("expected an integer");
}

// One layer: its number, or its name in the physics settings.
int ReadLayer(const Json& j, DataReader& r) {
    if (j.is_string()) {
        const std::string& name = j.get_ref<const std::string&>();
        const int layer = Layers::NameToLayer(name);
        if (layer < 0) r.Fail("no layer is named '" + name + "'");
        return layer;
    }
    int layer = 0;
    // A numbered layer follows the same rules as an int field, so 3.0 is layer 3.
    ValueTraits<int>::Read(layer, j, r);
    // The limit also keeps the shift in the mask reader within 32 bits.
    if (layer < 0 || layer > 31) r.Fail("a layer is 0..31");
    return layer;
}

// A list gives one bit per layer: [0, 3] becomes 1 | 8 = 9. Repeating a layer changes nothing, and
// an empty list gives an empty mask. A plain number is taken as the bits themselves.
void ValueTraits<LayerMask>::Read(LayerMask& v, const Json& j, DataReader& r) {
    if (j.is_array()) {
        uint32_t bits = 0;
        for (const Json& layer : j) bits |= 1u << ReadLayer(layer, r);
        v = LayerMask(bits);
        return;
    }
    if (j.is_number_integer()) {
        const long long x = j.get<long long>();
        // -1 is the everything mask as engines commonly write it.
        if (x < -1 || x > static_cast<long long>(UINT32_MAX)) r.Fail("a layer mask is a 32-bit number or a list of layers");
        // Conversion to unsigned wraps, so -1 becomes 0xFFFFFFFF with every bit set.
        v = LayerMask(static_cast<uint32_t>(x));
        return;
    }
    r.Fail("expected a layer mask: a number or a list of layer names");
}

Json ValueTraits<LayerMask>::Write(const LayerMask& v, DataWriter&) { return v.value; }

namespace {
// Demands exactly N numbers; what spells out the expected shape for the error. A failure can come
// after some elements are written, so the callers pass a scratch array and build their value from
// it afterwards.
template <size_t N>
void ReadFloats(float* out, const Json& j, DataReader& r, const char* what) {
    if (!j.is_array() || j.size() != N) r.Fail(std::string("expected ") + what);
    for (size_t i = 0; i < N; ++i) {
        if (!j[i].is_number()) r.Fail(std::string("expected ") + what);
        const std::optional<float> f = CheckedFloat(j[i].get<double>());
        if (!f) r.Fail("number beyond float range");
        out[i] = *f;
    }
}
}  // namespace

void ValueTraits<Vec2>::Read(Vec2& v, const Json& j, DataReader& r) {
    float f[2];
    ReadFloats<2>(f, j, r, "[x, y]");
    v = Vec2{f[0], f[1]};
}
Json ValueTraits<Vec2>::Write(const Vec2& v, DataWriter&) { return Json::array({DataWriter::Float(v.x), DataWriter::Float(v.y)}); }

void ValueTraits<Vec3>::Read(Vec3& v, const Json& j, DataReader& r) {
    float f[3];
    ReadFloats<3>(f, j, r, "[x, y, z]");
    v = Vec3{f[0], f[1], f[2]};
}
Json ValueTraits<Vec3>::Write(const Vec3& v, DataWriter&) {
    return Json::array({DataWriter::Float(v.x), DataWriter::Float(v.y), DataWriter::Float(v.z)});
}

// Data holds a rotation as three Euler angles in degrees, not as the four components of the
// quaternion.
void ValueTraits<Quat>::Read(Quat& v, const Json& j, DataReader& r) {
    float f[3];
    ReadFloats<3>(f, j, r, "Euler degrees [x, y, z]");
    v = Quat::Euler(f[0], f[1], f[2]);
}
Json ValueTraits<Quat>::Write(const Quat& v, DataWriter&) { return WriteEuler(v.eulerAngles()); }

Json ValueTraits<Quat>::WriteEuler(Vec3 e) {
    // Angles read back from a quaternion carry float noise; data keeps a tenth of a thousandth.
    auto clean = [](float a) {
        float x = std::round(a * 10000.0f) / 10000.0f;
        // Tested after rounding, since rounding can reach the full turn: 359.99997 becomes 360 and
        // is written as 0.
        if (x >= 360.0f) x -= 360.0f;
        if (x == 0.0f) x = 0.0f;  // no negative zero
        return DataWriter::Float(x);
    };
    return Json::array({clean(e.x), clean(e.y), clean(e.z)});
}

// ---------------------------------------------------------------------------------------------
// Enums

const std::string* EnumTable::NameOf(long long value) const {
    // Where two names share a value, the one listed first is returned.
    for (const auto& e : entries)
        if (e.second == value) return &e.first;
    return nullptr;
}

std::optional<long long> EnumTable::ValueOf(std::string_view name) const {
    for (const auto& e : entries)
        if (e.first == name) return e.second;
    return std::nullopt;
}

// Pairs the comma-separated names with the values by position: "Red, Green" with {0, 5} gives Red
// = 0 and Green = 5. Trim drops the blank after a comma, and pairing ends when either side runs
// out.
EnumTable MakeEnumTable(const char* names, std::vector<long long> values) {
    EnumTable t;
    std::string_view all(names);
    size_t i = 0;
    while (!all.empty() && i < values.size()) {
        const size_t comma = all.find(',');
        t.entries.emplace_back(Trim(all.substr(0, comma)), values[i++]);
        // The last name has no comma after it; substr with npos has already taken the rest of the
        // text.
        if (comma == std::string_view::npos) break;
        all.remove_prefix(comma + 1);
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
// Arguments

std::optional<bool> ArgAsBool(const ArgValue& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int>(&v)) return *i != 0;
    if (auto* f = std::get_if<float>(&v)) return *f != 0;
    if (auto* s = std::get_if<std::string>(&v)) {
        // Text goes through ArgFromText so that the accepted spellings are kept in one place;
        // "yes" is not among them and gives nothing.
        ArgValue p = ArgFromText(ParamKind::Bool, *s);
        if (auto* b = std::get_if<bool>(&p)) return *b;
    }
    return std::nullopt;
}

// A bool counts as 1 or 0. Text has to be a whole number, so "2.5" gives nothing here although
// ArgAsFloat reads it.
std::optional<int> ArgAsInt(const ArgValue& v) {
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (auto* f = std::get_if<float>(&v)) return CheckedInt(*f);
    if (auto* s = std::get_if<std::string>(&v)) return ParseInt(*s);
    return std::nullopt;
}

std::optional<float> ArgAsFloat(const ArgValue& v) {
    if (auto* f = std::get_if<float>(&v)) return *f;
    // A float has 24 bits of precision, so a large int may round: 16777217 becomes 16777216.
    if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0f : 0.0f;
    if (auto* s = std::get_if<std::string>(&v)) return ParseFloat(*s);
    return std::nullopt;
}

// Takes strings alone; numbers and bools are not formatted into text.
std::optional<std::string> ArgAsString(const ArgValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return std::nullopt;
}

// A Vec3 value loses its z, but text needs exactly two numbers: "1,2" converts and "1,2,3" gives
// nothing.
std::optional<Vec2> ArgAsVec2(const ArgValue& v) {
    if (auto* a = std::get_if<Vec2>(&v)) return *a;
    if (auto* a = std::get_if<Vec3>(&v)) return Vec2{a->x, a->y};
    if (auto* s = std::get_if<std::string>(&v)) {
        auto f = ParseFloats(*s);
        if (f.size() == 2) return Vec2{f[0], f[1]};
    }
    return std::nullopt;
}

// A Vec2 value gets a z of 0, while text has to hold exactly three numbers.
std::optional<Vec3> ArgAsVec3(const ArgValue& v) {
    if (auto* a = std::get_if<Vec3>(&v)) return *a;
    if (auto* a = std::get_if<Vec2>(&v)) return Vec3{a->x, a->y, 0};
    if (auto* s = std::get_if<std::string>(&v)) {
        auto f = ParseFloats(*s);
        if (f.size() == 3) return Vec3{f[0], f[1], f[2]};
    }
    return std::nullopt;
}

// An empty ArgValue means that the text did not convert, or that the kind has no text form, as
// with objects. The vector kinds borrow the text branch of ArgAsVec2 and ArgAsVec3, so both
// directions accept the same spellings.
ArgValue ArgFromText(ParamKind kind, std::string_view text) {
    switch (kind) {
        case ParamKind::Bool: {
            const std::string t = Trim(text);
            if (t == "true" || t == "True" || t == "1") return true;
            if (t == "false" || t == "False" || t == "0") return false;
            return {};
        }
        case ParamKind::Int:
            if (auto i = ParseInt(text)) return *i;
            return {};
        case ParamKind::Float:
            if (auto f = ParseFloat(text)) return *f;
            return {};
        // Strings are not trimmed; blanks at either end are part of the value.
        case ParamKind::String: return std::string(text);
        case ParamKind::Vec2:
            if (auto v = ArgAsVec2(ArgValue(std::string(text)))) return *v;
            return {};
        case ParamKind::Vec3:
            if (auto v = ArgAsVec3(ArgValue(std::string(text)))) return *v;
            return {};
        default: return {};
    }
}

// ---------------------------------------------------------------------------------------------
// Types

void TypeReflection::Flatten() const {
    // The lists are built once and kept, so own fields added later are not picked up while _flat
    // is set.
    if (_flat) return;
    _fields.clear();
    // Base fields come first and own ones follow: a base with a, b and a subclass declaring b, c
    // give a, the subclass's b, then c. Calling fields() flattens the base in its turn.
    if (base) _fields = base->fields();
    for (const auto& f : ownFields) {
        // A field redeclared by a subclass replaces the base's of the same name.
        std::erase_if(_fields, [&](const FieldBinding* g) { return g->name == f->name; });
        // Just the address is kept. The binding stays owned by the type that declared it, which
        // must outlive the lists of its subclasses.
        _fields.push_back(f.get());
    }
    _refFields.clear();
    for (const FieldBinding* f : _fields)
        if (f->hasRefs) _refFields.push_back(f);
    _flat = true;
}

const std::vector<const FieldBinding*>& TypeReflection::fields() const {
    Flatten();
    return _fields;
}

// The part of the flattened list whose bindings are marked hasRefs, so work on references can pass
// over plain values.
const std::vector<const FieldBinding*>& TypeReflection::refFields() const {
    Flatten();
    return _refFields;
}

// Searches the flattened list, so a redeclared field is found in the subclass's form.
const FieldBinding* TypeReflection::FindField(std::string_view n) const {
    for (const FieldBinding* f : fields())
        if (f->name == n) return f;
    return nullptr;
}

// Walks from the type towards its bases, so the entry point nearest the type hides one of the same
// name further up.
const EntryPoint* TypeReflection::FindEntry(std::string_view n) const {
    for (const TypeReflection* t = this; t; t = t->base)
        for (const auto& e : t->ownEntries)
            if (e->name == n) return e.get();
    return nullptr;
}

// The same walk over the static entry points, which are kept apart because they are called without
// an object.
const EntryPoint* TypeReflection::FindStatic(std::string_view n) const {
    for (const TypeReflection* t = this; t; t = t->base)
        for (const auto& e : t->staticEntries)
            if (e->name == n) return e.get();
    return nullptr;
}

// A type is itself as well as each of its bases. Addresses are compared, which relies on one
// TypeReflection per type.
bool TypeReflection::Is(const TypeReflection& other) const {
    for (const TypeReflection* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

namespace detail {
void FinishType(TypeReflection& t) {
    // emplace leaves an existing entry alone, so the first type under a name keeps it, and
    // registering the same type twice passes quietly. The table stores an address, so t has to
    // live as long as lookups are made.
    auto [it, inserted] = Named().emplace(t.name, &t);
    if (!inserted && it->second != &t)
        Log::Error("two types registered under the name '{}'; data naming it gets the first", t.name);
}
void AddNamed(TypeReflection& t) { FinishType(t); }
}  // namespace detail

// Gives nullptr for an unknown name, which the readers turn into an error with its place.
const TypeReflection* FindType(std::string_view name) {
    auto it = Named().find(name);
    return it == Named().end() ? nullptr : it->second;
}

// Null for a type the registry has not filled in, since the pointer starts null. The cast holds as
// long as nothing but a TypeReflection is stored there.
const TypeReflection* ReflectionOf(const TypeInfo& info) { return static_cast<const TypeReflection*>(info.reflection); }

// The result is in name order, because the table is a sorted map, and not in order of
// registration.
std::vector<const TypeReflection*> RegisteredTypes() {
    std::vector<const TypeReflection*> out;
    out.reserve(Named().size());
    for (const auto& [name, type] : Named()) out.push_back(type);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Wired listeners

void WiredListener::Call(const ArgValue& raised) const {
    static const ArgValue none;
    // A listener with neither a fixed nor a raised argument hands over an empty value and ignores
    // what the signal raised.
    const ArgValue& a = arg == Arg::Raised ? raised : arg == Arg::Fixed ? fixed : none;
    void* self = nullptr;
    switch (target) {
        case Target::Component:
            // The id is checked before the pointer is used: component is a bare pointer and can
            // outlast its object. A listener whose target is gone does nothing.
            if (!component || !Object::IsAlive(componentId)) return;
            self = component;
            break;
        case Target::Asset:
            // The listener's own reference keeps a destroyed asset in memory, so the flag and not
            // the pointer says whether it may still be called.
            if (!asset || asset->destroyed()) return;
            self = asset.get();
            break;
        case Target::Static: break;
    }
    // self is still null for a static entry point. entry has to be set by now; for a component
    // target without a named type that happens when the references are resolved.
    if (!entry->Call(self, a))
        Log::Error("{}.{} got an argument it cannot take; not called", type ? type->name : "?", entry->name);
}

// Makes the listener for a copied tree, with a target or fixed object found in the map replaced by
// its copy. nullptr means that neither was in the map and there is nothing to change.
std::shared_ptr<WiredListener> WiredListener::Remapped(const CopyMap& map) const {
    Component* movedTarget = nullptr;
    if (target == Target::Component && component) movedTarget = static_cast<Component*>(map.Find(component));
    Object* movedFixed = nullptr;
    if (auto* r = std::get_if<Ref<Object>>(&fixed))
        if (Object* o = r->get()) movedFixed = map.Find(o);
    if (!movedTarget && !movedFixed) return nullptr;
    auto copy = std::make_shared<WiredListener>(*this);
    if (movedTarget) {
        copy->component = movedTarget;
        // The id must change along with the pointer, or Call would test whether the original is
        // alive and not the copy.
        copy->componentId = movedTarget->id();
    }
    if (movedFixed) copy->fixed = Ref<Object>(movedFixed);
    return copy;
}

namespace detail {

// Builds a listener in two steps: the target picks the entry point, then the argument is checked
// against that entry point's parameter. setTarget receives the component's id once a component
// target is resolved, so it runs during ResolveAll and not here.
std::shared_ptr<WiredListener> ReadWired(const Json& j, DataReader& r, ParamKind raisedKind, const std::type_info* raisedType,
                                         bool canRaise, std::function<void(ObjectId)> setTarget) {
    if (!j.is_object()) r.Fail("expected a listener {\"target\", \"component\", \"call\", ...}");
    // Unknown keys fail, so a misspelt "value" is not mistaken for a listener without an argument.
    for (auto it = j.begin(); it != j.end(); ++it) {
        static const char* const kKeys[] = {"target", "component", "static", "asset", "call", "value", "raised"};
        bool known = false;
        for (const char* k : kKeys) known |= it.key() == k;
        if (!known) r.Fail("unknown listener key '" + it.key() + "'");
    }
    auto wl = std::make_shared<WiredListener>();
    auto call = j.find("call");
    if (call == j.end() || !call->is_string()) r.Fail("a listener needs \"call\": the entry point's name");
    const std::string& name = call->get_ref<const std::string&>();

    auto typeNamed = [&](const char* key) -> const TypeReflection* {
        const Json& v = j.at(key);
        if (!v.is_string()) r.Fail(fmt::format("\"{}\" must be a type name", key));
        const TypeReflection* t = FindType(v.get_ref<const std::string&>());
        if (!t) r.Fail("unknown type '" + v.get<std::string>() + "'");
        return t;
    };

    // The form is chosen by the keys present: "static" is looked for first, then "asset", and
    // "target" is the remaining case.
    if (j.contains("static")) {
        wl->target = WiredListener::Target::Static;
        wl->type = typeNamed("static");
        wl->entry = wl->type->FindStatic(name);
        if (!wl->entry) r.Fail(fmt::format("{} has no static entry point '{}'", wl->type->name, name));
    } else if (j.contains("asset")) {
        wl->target = WiredListener::Target::Asset;
        const Json& path = j.at("asset");
        if (!path.is_string()) r.Fail("\"asset\" must be an asset path");
        try {
            // If this names an asset that is still being loaded, LoadAsset reports the cycle, and
            // the message is passed on with this listener's place in front.
            wl->asset = Assets::Load<Asset>(path.get_ref<const std::string&>());
        } catch (const Error& e) {
            r.Fail(e.what());
        }
        if (!wl->asset) r.Fail("no asset '" + path.get<std::string>() + "'");
        wl->type = wl->asset->assetType() ? ReflectionOf(*wl->asset->assetType()) : nullptr;
        if (!wl->type) r.Fail("the asset's type is not registered");
        wl->entry = wl->type->FindEntry(name);
        if (!wl->entry) r.Fail(fmt::format("{} has no entry point '{}'", wl->type->name, name));
    } else {
        if (!j.contains("target")) r.Fail("a listener needs \"target\", \"static\" or \"asset\"");
        wl->target = WiredListener::Target::Component;
        if (j.contains("component")) wl->type = typeNamed("component");
        if (wl->type) {
            wl->entry = wl->type->FindEntry(name);
            if (!wl->entry) r.Fail(fmt::format("{} has no entry point '{}'", wl->type->name, name));
        }
        const std::string wanted = wl->type ? "a component of type " + wl->type->name : "a component";
        // Weak, so that a listener dropped before ResolveAll is skipped, neither kept alive by the
        // queue nor reported as an error.
        std::weak_ptr<WiredListener> weak = wl;
        r.Defer(j.at("target"), wanted, [weak, name, setTarget](Object* o) {
            auto l = weak.lock();
            if (!l) return true;
            // With a type given, the component must be of that type or derived from it. Without
            // one, a registered component that has the entry point will do.
            auto fits = [&](Component* c) {
                const TypeReflection* t = c ? ReflectionOf(c->type()) : nullptr;
                if (!t) return false;
                if (l->type) return t->Is(*l->type);
                return t->FindEntry(name) != nullptr;
            };
            Component* found = nullptr;
            if (auto* c = dynamic_cast<Component*>(o)) {
                if (fits(c)) found = c;
            } else if (auto* g = dynamic_cast<GameObject*>(o)) {
                // A reference to a whole object takes its first fitting component, in component
                // order.
                for (const auto& c : g->components())
                    if (fits(c.get())) {
                        found = c.get();
                        break;
                    }
            }
            if (!found) return false;
            // Without a "component" key the type is learnt from the component found, and the entry
            // point is then looked up in it.
            if (!l->type) l->type = ReflectionOf(found->type());
            if (!l->entry) l->entry = l->type->FindEntry(name);
            if (!l->entry) return false;
            l->component = found;
            l->componentId = found->id();
            setTarget(found->id());
            return true;
        });
    }

    // A "raised" of false counts as absent, so it may stand beside "value".
    const bool raised = j.contains("raised") && j.at("raised") == true;
    if (j.contains("raised") && !j.at("raised").is_boolean()) r.Fail("\"raised\" must be true or false");
    if (raised && j.contains("value")) r.Fail("a listener takes either \"value\" or \"raised\", not both");

    // A component target whose type is only known after resolution cannot be checked here.
    const EntryPoint* entry = wl->entry;
    if (raised) {
        wl->arg = WiredListener::Arg::Raised;
        if (!canRaise) r.Fail("this signal raises several values; a listener cannot take them");
        if (entry) {
            const ParamKind p = entry->param;
            // Numeric kinds may differ, so a signal raising an int can drive an entry point that
            // takes a float.
            const bool fits = p == raisedKind || (Numeric(p) && Numeric(raisedKind)) ||
                              (p == ParamKind::Other && raisedType && entry->paramType && *raisedType == *entry->paramType);
            if (!fits || p == ParamKind::None || (p == ParamKind::Other && raisedKind != ParamKind::Other))
                r.Fail(fmt::format("entry point '{}' takes {}; the signal raises {}", entry->name, KindName(p), KindName(raisedKind)));
        }
    } else if (j.contains("value")) {
        wl->arg = WiredListener::Arg::Fixed;
        // Without a type the parameter's kind stays unknown until the references are resolved, and
        // the value has to be read now.
        if (!entry) r.Fail("a fixed value needs \"component\" to name the entry point's type");
        const Json& v = j.at("value");
        DataReader::Scope s(r, "value");
        // The plain kinds use the same readers as fields do, so a listener's value is held to the
        // same ranges and shapes.
        switch (entry->param) {
            case ParamKind::None: r.Fail(fmt::format("entry point '{}' takes no argument", entry->name));
            case ParamKind::Bool: {
                bool x{};
                ValueTraits<bool>::Read(x, v, r);
                wl->fixed = x;
                break;
            }
            case ParamKind::Int: {
                int x{};
                ValueTraits<int>::Read(x, v, r);
                wl->fixed = x;
                break;
            }
            case ParamKind::Float: {
                float x{};
                ValueTraits<float>::Read(x, v, r);
                wl->fixed = x;
                break;
            }
            case ParamKind::String: {
                std::string x;
                ValueTraits<std::string>::Read(x, v, r);
                wl->fixed = x;
                break;
            }
            case ParamKind::Vec2: {
                Vec2 x;
                ValueTraits<Vec2>::Read(x, v, r);
                wl->fixed = x;
                break;
            }
            case ParamKind::Vec3: {
                Vec3 x;
                ValueTraits<Vec3>::Read(x, v, r);
                wl->fixed = x;
                break;
            }
            case ParamKind::Object: {
                // The value starts as an empty reference, which is also what a JSON null means. A
                // real one is filled in by ResolveAll, since the object it names may not have been
                // read yet.
                wl->fixed = Ref<Object>();
                if (!v.is_null()) {
                    std::weak_ptr<WiredListener> weak = wl;
                    r.Defer(v, "an object", [weak](Object* o) {
                        if (auto l = weak.lock()) l->fixed = Ref<Object>(o);
                        return true;
                    });
                }
                break;
            }
            case ParamKind::Other: r.Fail(fmt::format("entry point '{}' takes a value with no data form", entry->name));
        }
    } else if (entry && entry->param != ParamKind::None && entry->param != ParamKind::Object) {
        // An entry point that takes an object is let through without an argument; the other kinds
        // with a parameter need one.
        r.Fail(fmt::format("entry point '{}' needs an argument: \"value\" or \"raised\"", entry->name));
    }
    return wl;
}

void WriteWired(const WiredListener& l, DataWriter& w, Json& out) { out = WriteWired(l, w); }

long long ReadEnum(const Json& j, DataReader& r, const EnumTable& table) {
    if (!j.is_string()) r.Fail("expected an enum name");
    auto value = table.ValueOf(j.get_ref<const std::string&>());
    if (!value) r.Fail("'" + j.get<std::string>() + "' is not a value of the enum");
    return *value;
}

void WriteEnum(const EnumTable& table, long long value, Json& out) {
    if (const std::string* name = table.NameOf(value)) out = *name;
    else out = value;
}

// A null leaves the slot as it was. slot is a bare address used again in ResolveAll, so the value
// behind it must not move or go away before then; a vector, for example, must already have its
// final size.
void ReadRef(const Json& j, DataReader& r, std::string wanted, void* slot, bool (*assign)(void* slot, Object* o)) {
    if (j.is_null()) return;
    r.Defer(j, std::move(wanted), [slot, assign](Object* o) { return assign(slot, o); });
}

void WriteRef(DataWriter& w, const Object* target, Json& out) {
    if (!target) out = nullptr;
    else out = w.RefTo(target);
}

// The result points into j and is good for as long as j is. nullptr stands for a JSON null,
// meaning no asset.
const std::string* ReadAssetPath(const Json& j, DataReader& r) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) r.Fail("expected an asset path");
    return &j.get_ref<const std::string&>();
}

// This and the small helpers below work on complete JSON values on behalf of headers that see Json
// only as a forward declaration.
void WriteNull(Json& out) { out = nullptr; }

void WriteString(const std::string& text, Json& out) { out = text; }

// what is the whole error message, since the caller knows what the list should hold.
size_t ReadArraySize(const Json& j, DataReader& r, const char* what) {
    if (!j.is_array()) r.Fail(what);
    return j.size();
}

const Json& ArrayElement(const Json& j, size_t index) { return j[index]; }

// nullptr means that j is no object and so not the append form. An object must hold "append" and
// nothing else; whether its value is a list is left to whoever reads it.
const Json* AppendedListeners(const Json& j, DataReader& r) {
    if (!j.is_object()) return nullptr;
    const auto it = j.find("append");
    if (it == j.end() || j.size() != 1) r.Fail("a signal takes a list of listeners, or {\"append\": [listeners]}");
    return &*it;
}

void WriteArray(Json& out) { out = Json::array(); }

// The reference points into the array, so fill the element before appending the next: growth can
// move the elements.
Json& AppendElement(Json& out) {
    out.push_back(nullptr);
    return out.back();
}

void ReadMembers(const Json& j, DataReader& r, const std::string& record,
                 const std::function<void(const std::string& key, const Json& value)>& f) {
    if (!j.is_object()) r.Fail("expected an object (record " + record + ")");
    for (auto it = j.begin(); it != j.end(); ++it) f(it.key(), it.value());
}

void WriteObject(Json& out) { out = Json::object(); }

// A new key is added with a null value, ready to be filled through the reference.
Json& ObjectMember(Json& out, const std::string& key) { return out[key]; }

Json WriteWired(const WiredListener& l, DataWriter& w) {
    Json out = Json::object();
    switch (l.target) {
        case WiredListener::Target::Component:
            // The id is tested before the pointer is handed to RefTo, as the component may be
            // gone; a dead target is written as null.
            out["target"] = l.component && Object::IsAlive(l.componentId) ? w.RefTo(l.component) : Json(nullptr);
            out["component"] = l.type ? l.type->name : "";
            break;
        case WiredListener::Target::Asset: out["asset"] = l.asset ? l.asset->path() : ""; break;
        case WiredListener::Target::Static: out["static"] = l.type ? l.type->name : ""; break;
    }
    out["call"] = l.entry ? l.entry->name : "";
    if (l.arg == WiredListener::Arg::Raised) out["raised"] = true;
    if (l.arg == WiredListener::Arg::Fixed) {
        // The stated return type is needed because the branches give different types. Floats go
        // through DataWriter::Float to keep their short form, and a reference that gives no object
        // is written as null.
        Json v = std::visit(
            [&](const auto& x) -> Json {
                using X = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<X, std::monostate> || std::is_same_v<X, PassThrough>) return nullptr;
                else if constexpr (std::is_same_v<X, float>) return DataWriter::Float(x);
                else if constexpr (std::is_same_v<X, Vec2> || std::is_same_v<X, Vec3>) return ValueTraits<X>::Write(x, w);
                else if constexpr (std::is_same_v<X, Ref<Object>>) return x.get() ? w.RefTo(x.get()) : Json(nullptr);
                else return x;
            },
            l.fixed);
        out["value"] = std::move(v);
    }
    return out;
}

}  // namespace detail

// Write and WriteTo are defined here in terms of each other, so a binding has to supply at least
// one of them itself; with neither, the two would call each other without end.
Json FieldBinding::Write(const void* owner, DataWriter& w) const {
    Json out;
    WriteTo(owner, w, out);
    return out;
}

void FieldBinding::WriteTo(const void* owner, DataWriter& w, Json& out) const { out = Write(owner, w); }

// The value types most fields have, instantiated here once instead of in every source that
// registers a type.
template class ValueField<bool>;
template class ValueField<int>;
template class ValueField<float>;
template class ValueField<std::string>;
template class ValueField<Vec2>;
template class ValueField<Vec3>;
template class ValueField<Quat>;
template class ValueField<LayerMask>;
template class ValueField<Ref<GameObject>>;
template class ValueField<Ref<Transform>>;
template class ValueField<std::vector<float>>;
template class ValueField<std::vector<int>>;
template class ValueField<std::vector<std::string>>;
template class ValueField<std::vector<Vec3>>;
template class ValueField<std::vector<Ref<GameObject>>>;
template class ValueField<std::vector<Ref<Transform>>>;
template class ValueField<Signal<>>;
template class ValueField<Signal<bool>>;
template class ValueField<Signal<int>>;
template class ValueField<Signal<float>>;

}  // namespace engine
