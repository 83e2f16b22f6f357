/*
 * Turns scene and prefab JSON into object trees, and object trees back into JSON. A SceneReader
 * walks the JSON depth first, makes objects and components and records them by path and id;
 * ResolveAll then fills in the references through Lookup, and the caller ends construction. A
 * nested prefab goes through Prefab::Template, which builds it with another reader and keeps the
 * result for copying, so building recurses across files under two static guards, one against
 * cycles and one against depth. SceneWriter goes the other way, naming objects by the same path
 * rule before writing them.
 */
#include "engine/data/scene_file.h"

#include "engine/core/engine.h"
#include "engine/core/instantiate.h"
#include "engine/core/log.h"
#include "engine/data/content_limits.h"
#include "engine/data/json.h"
#include "engine/data/registry.h"
#include "engine/data/scene_manager.h"
#include "engine/platform/whole_file.h"

#include <fmt/format.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace engine {
namespace {

// The path piece of one object among its siblings: its name, with [k] for the k-th repeat.
std::string Piece(const std::string& name, std::map<std::string, int>& seen) {
    // The post-increment gives how often the name came before, so three siblings called Crate
    // become Crate, Crate[1] and Crate[2]. Callers pass one map per set of siblings and visit them
    // in order; reader and writer agree on paths only because both do so.
    const int k = seen[name]++;
    return k == 0 ? name : fmt::format("{}[{}]", name, k);
}

// Reads one file. Objects and ids go into the maps as they are made, and references are looked up
// there afterwards, so a reference may name an object that stands later in the file.
class SceneReader : public DataReader {
public:
    explicit SceneReader(std::string file) : DataReader(std::move(file)) {}

    GameObject* BuildObject(const Json& j, Transform* parent, const std::string& parentPath, std::map<std::string, int>& seen);
    // Objects made without a parent, noted as soon as they exist. A build that fails halfway has
    // not returned its root yet, so cleanup works from this list.
    std::vector<GameObject*> built;

protected:
    // A reference is a string, which is a path or an id with a leading #, or an object with "path"
    // or "$id" and perhaps an "index". Null stands for a target that was not found and for a
    // malformed reference alike.
    Object* Lookup(const Json& ref) const override {
        if (ref.is_string()) return Named(ref.get_ref<const std::string&>());
        if (ref.is_object()) {
            Object* o = nullptr;
            if (ref.contains("path") && ref["path"].is_string()) o = Named(ref["path"].get_ref<const std::string&>());
            else if (ref.contains("$id") && ref["$id"].is_string()) o = Named(fmt::format("#{}", ref["$id"].get<std::string>()));
            // The object form starts from a GameObject. An id that was given to a component fails
            // this cast and can be reached only by the string form, such as "#lamp".
            auto* g = dynamic_cast<GameObject*>(o);
            if (!g) return nullptr;
            if (!ref.contains("index")) return g;
            if (!ref["index"].is_number_integer()) return nullptr;
            const long long i = ref["index"].get<long long>();
            // With three components, indexes 0 to 2 are good, while -1 and 3 give null.
            if (i < 0 || static_cast<size_t>(i) >= g->components().size()) return nullptr;
            return g->components()[static_cast<size_t>(i)].get();
        }
        return nullptr;
    }

private:
    Object* Named(const std::string& name) const {
        if (name.empty()) return nullptr;
        // Built paths start with a slash, so a leading # cannot be mistaken for one.
        if (name[0] == '#') {
            auto it = _ids.find(name.substr(1));
            return it == _ids.end() ? nullptr : it->second;
        }
        auto it = _paths.find(name);
        return it == _paths.end() ? nullptr : it->second;
    }
    void AddId(const Json& j, Object* o) {
        if (!j.is_string()) Fail("\"$id\" must be a string");
        // emplace keeps an existing entry and reports it, so a repeated id is an error and does
        // not redirect the first one. Objects and components share this one set of ids.
        if (!_ids.emplace(j.get<std::string>(), o).second) Fail("id '" + j.get<std::string>() + "' is used twice");
    }
    void AddPaths(GameObject* o, const std::string& path) {
        // Records a subtree that already exists, using the path rule of BuildObject. The parts of
        // a copied prefab need this because they do not pass through BuildObject.
        _paths[path] = o;
        std::map<std::string, int> seen;
        for (Transform* child : o->transform()->children())
            AddPaths(child->gameObject(), fmt::format("{}/{}", path, Piece(child->gameObject()->name, seen)));
    }
    void ReadCommon(const Json& j, GameObject* o, bool instance);
    void ReadTransform(const Json& j, Transform* t);
    void ReadComponentFields(const Json& j, Component* c, const TypeReflection& type, bool overriding);
    GameObject* BuildInstance(const Json& j, Transform* parent, const std::string& path);
    GameObject* FindRelative(GameObject* root, std::string_view rel) const;

    std::unordered_map<std::string, Object*> _paths;
    std::unordered_map<std::string, Object*> _ids;
};

// Keys that are missing leave the present value alone, so a prefab instance that gives just a
// position keeps the rotation and scale it was copied with.
void SceneReader::ReadTransform(const Json& j, Transform* t) {
    DataReader::Scope s(*this, "transform");
    if (!j.is_object()) Fail("expected {\"position\", \"rotation\", \"scale\"}");
    for (auto it = j.begin(); it != j.end(); ++it) {
        DataReader::Scope f(*this, it.key());
        if (it.key() == "position") {
            Vec3 v;
            ValueTraits<Vec3>::Read(v, it.value(), *this);
            t->set_localPosition(v);
        } else if (it.key() == "rotation") {
            Quat q;
            ValueTraits<Quat>::Read(q, it.value(), *this);
            t->set_localRotation(q);
        } else if (it.key() == "scale") {
            Vec3 v;
            ValueTraits<Vec3>::Read(v, it.value(), *this);
            t->set_localScale(v);
        } else {
            Fail("unknown field of a transform");
        }
    }
}

// Applies the keys shared by plain objects, prefab instances and overrides of a single part. The
// flag is true for the last two, and then "children" and "components" are refused.
void SceneReader::ReadCommon(const Json& j, GameObject* o, bool instance) {
    // nlohmann::json keeps object keys sorted, so fields apply in alphabetical order whatever the
    // file says: active, then layer, then tag.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        if (key == "name" || key == "children" || key == "components" || key == "prefab" || key == "overrides") {
            // BuildObject falls back to the default name when "name" is not a string; the mistake
            // becomes an error here.
            if (key == "name" && !v.is_string()) {
                DataReader::Scope s(*this, key);
                Fail("expected a string");
            }
            if (!instance && (key == "prefab" || key == "overrides")) {
                DataReader::Scope s(*this, key);
                Fail("unknown field of an object");
            }
            if (instance && (key == "children" || key == "components")) {
                DataReader::Scope s(*this, key);
                Fail("a prefab instance changes its parts through \"overrides\"");
            }
            continue;
        }
        DataReader::Scope s(*this, key);
        if (key == "$id") {
            AddId(v, o);
        } else if (key == "tag") {
            if (!v.is_string()) Fail("expected a string");
            o->tag = v.get<std::string>();
        } else if (key == "layer") {
            o->set_layer(ReadLayer(v, *this));
        } else if (key == "active") {
            bool active = true;
            ValueTraits<bool>::Read(active, v, *this);
            o->SetActive(active);
        } else if (key == "transform") {
            // Read below, once the object's own flags are set.
        } else {
            Fail("unknown field of an object");
        }
    }
    if (auto t = j.find("transform"); t != j.end()) ReadTransform(*t, o->transform());
}

// When overriding, the key of the override has already chosen the component. "type" then has no
// special meaning and is looked up like other field names, and an id is refused.
void SceneReader::ReadComponentFields(const Json& j, Component* c, const TypeReflection& type, bool overriding) {
    DataReader::Scope s(*this, type.name);
    // Bindings take an untyped pointer, so it has to be made from a Component pointer here and in
    // SceneWriter alike. A pointer to the derived class could hold a different address under
    // multiple inheritance.
    void* owner = c;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (!overriding && key == "type") continue;
        DataReader::Scope f(*this, key);
        if (key == "$id") {
            if (overriding) Fail("an override cannot give an id");
            AddId(it.value(), c);
        } else if (key == "enabled") {
            bool enabled = true;
            ValueTraits<bool>::Read(enabled, it.value(), *this);
            c->set_enabled(enabled);
        } else {
            const FieldBinding* field = type.FindField(key);
            if (!field) Fail("unknown field of " + type.name);
            field->Read(owner, it.value(), *this);
        }
    }
}

// Walks down from the root one piece at a time: "Arm/Hand[1]" is the second child called Hand
// below Arm. An empty path gives the root itself, and a piece without a match ends the walk with
// null.
GameObject* SceneReader::FindRelative(GameObject* root, std::string_view rel) const {
    GameObject* o = root;
    while (!rel.empty() && o) {
        const size_t slash = rel.find('/');
        std::string_view piece = rel.substr(0, slash);
        rel = slash == std::string_view::npos ? std::string_view() : rel.substr(slash + 1);
        // Counting starts afresh on each level and from the first child, because a suffix depends
        // on the siblings already passed.
        std::map<std::string, int> seen;
        GameObject* next = nullptr;
        for (Transform* child : o->transform()->children())
            if (Piece(child->gameObject()->name, seen) == piece) {
                next = child->gameObject();
                break;
            }
        o = next;
    }
    return o;
}

// Prefab files that are being turned into templates right now (a prefab holding itself).
std::set<const Prefab*>& PrefabsInProgress() {
    // Prefab::Template enters a prefab here while building it, and BuildInstance looks before
    // asking for a template. The set is shared between readers because a cycle can run through
    // several files, as when A holds B and B holds A.
    static std::set<const Prefab*> building;
    return building;
}

// Copies the prefab's template under the parent and lays the file's own values over the copy. The
// copy must be complete first, since overrides find their targets by walking its children.
GameObject* SceneReader::BuildInstance(const Json& j, Transform* parent, const std::string& path) {
    // The const operator[] requires the key to exist. BuildObject comes here only after
    // contains("prefab").
    const Json& p = j["prefab"];
    std::shared_ptr<Prefab> prefab;
    {
        DataReader::Scope s(*this, "prefab");
        if (!p.is_string()) Fail("expected a prefab path");
        // Errors from loading or building the prefab are raised again inside this scope, so the
        // message also tells which object and field here asked for it.
        try {
            prefab = Assets::Load<Prefab>(p.get_ref<const std::string&>());
        } catch (const Error& e) {
            Fail(e.what());
        }
        if (!prefab) Fail("no prefab '" + p.get<std::string>() + "'");
        // Has to come before Template. A prefab still being built has no template yet, so asking
        // for one would start the same build again inside itself.
        if (PrefabsInProgress().count(prefab.get())) Fail("the prefab contains itself");
        try {
            // Called here for its errors; the call below gets the finished template back.
            prefab->Template();
        } catch (const Error& e) {
            Fail(e.what());
        }
    }
    CopyMap map;
    GameObject* o = CopyTree(*prefab->Template(), parent, map);
    // A copy under a parent is removed with that parent's tree, so it needs no entry of its own.
    if (!parent) built.push_back(o);
    if (auto n = j.find("name"); n != j.end()) {
        DataReader::Scope s(*this, "name");
        if (!n->is_string()) Fail("expected a string");
        o->name = n->get<std::string>();
    }
    // From here references in this file can reach into the copy, as in "/Car/Wheel[1]".
    AddPaths(o, path);
    ReadCommon(j, o, true);
    if (auto ov = j.find("overrides"); ov != j.end()) {
        DataReader::Scope s(*this, "overrides");
        if (!ov->is_object()) Fail("expected {\"Child/Path:Type\": {fields}}");
        for (auto it = ov->begin(); it != ov->end(); ++it) {
            const std::string& key = it.key();
            DataReader::Scope k(*this, key);
            // "Arm:Light" splits at 3 into the part Arm and the type Light. "Arm" has no colon and
            // changes the object itself. A bare "Light" that names a component type gets colon 0,
            // which leaves an empty part, the root; a component type thus wins over a child of the
            // same name.
            size_t colon = key.find(':');
            // A bare type name is a component of the instance's root.
            if (colon == std::string::npos)
                if (const TypeReflection* t = FindType(key); t && t->kind == TypeKind::Component) colon = 0;
            const std::string rel = colon == std::string::npos ? key : key.substr(0, colon);
            GameObject* target = FindRelative(o, rel);
            if (!target) Fail("no part '" + rel + "' in the prefab");
            if (!it.value().is_object()) Fail("expected an object of fields");
            if (colon == std::string::npos) {
                ReadCommon(it.value(), target, true);
                continue;
            }
            // colon is 0 for "Light" and for ":Light", so the key is searched again: the first is
            // a type name as a whole, the second has it after the colon.
            const std::string typeName = colon == 0 && key.find(':') == std::string::npos ? key : key.substr(colon + 1);
            const TypeReflection* type = FindType(typeName);
            if (!type || type->kind != TypeKind::Component) Fail("unknown component type '" + typeName + "'");
            Component* c = nullptr;
            // The first match wins, so of two components of one type an override reaches the
            // earlier. Components without reflection are passed over.
            for (const auto& each : target->components())
                if (const TypeReflection* t = ReflectionOf(each->type()); t && t->Is(*type)) {
                    c = each.get();
                    break;
                }
            if (!c) Fail("the part has no " + typeName);
            // Fields are looked up in the type named by the key, not in the type of the component
            // that was found.
            ReadComponentFields(it.value(), c, *type, true);
        }
    }
    return o;
}

// How deep objects are nested in what is being built now, counted across prefab templates
// built on the way, so no file can nest deeper than the engine's walks of a hierarchy can go.
int& NestingNow() {
    // A static counter and not a parameter, because a template is built by another SceneReader
    // several calls further down.
    static int depth = 0;
    return depth;
}

GameObject* SceneReader::BuildObject(const Json& j, Transform* parent, const std::string& parentPath,
                                     std::map<std::string, int>& seen) {
    // The map of seen names belongs to the caller's loop over the siblings. The finished subtree
    // still has open references and open construction; both are left to the callers.
    if (!j.is_object()) Fail("an object must be a JSON object");
    // Tested before counting up: the 200th level finds 199 and passes, the 201st finds 200 and
    // fails.
    if (NestingNow() >= SceneFile::kMaxNesting)
        Fail(fmt::format("objects are nested more than {} levels deep", SceneFile::kMaxNesting));
    ++NestingNow();
    // A destructor lowers the count, so it also comes down when Fail throws. As the counter is
    // static, a level left behind would count against files loaded later.
    struct Leave {
        ~Leave() { --NestingNow(); }
    } leave;
    std::string name = "GameObject";
    if (auto n = j.find("name"); n != j.end() && n->is_string()) name = n->get<std::string>();
    const std::string path = fmt::format("{}/{}", parentPath, Piece(name, seen));
    // Names the object for later errors. The two checks at the top run before this, so a child
    // that fails them is reported under its parent's path.
    set_objectPath(path);
    if (j.contains("prefab")) return BuildInstance(j, parent, path);

    Engine& engine = Engine::Current();
    GameObject* o = engine.CreateObject(name);
    // Construction opens before components are added, so that they are not brought to life with
    // half-read fields and unresolved references.
    engine.BeginConstruction(o);
    if (!parent) built.push_back(o);
    if (parent) o->transform()->SetParent(parent, false);
    _paths[path] = o;
    ReadCommon(j, o, false);

    if (auto cs = j.find("components"); cs != j.end()) {
        if (!cs->is_array()) {
            DataReader::Scope s(*this, "components");
            Fail("expected an array of components");
        }
        for (size_t i = 0; i < cs->size(); ++i) {
            const Json& cj = (*cs)[i];
            const TypeReflection* type = nullptr;
            {
                // These scopes close with the block. A bad "type" is reported by its place in the
                // array, later errors by the type's name.
                DataReader::Scope s(*this, "components");
                DataReader::Scope at(*this, i);
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) Fail("a component needs \"type\"");
                const std::string& typeName = cj["type"].get_ref<const std::string&>();
                type = FindType(typeName);
                // A name can be registered and still not be a component, or have no function to
                // create one, so each step is tested before create is called.
                if (!type || type->kind != TypeKind::Component || !type->info || !type->info->create)
                    Fail("unknown component type '" + typeName + "'");
            }
            std::unique_ptr<Component> made = type->info->create();
            if (!made) Fail("component type '" + type->name + "' cannot be made");
            // Added before its fields are read, so that after a failure the component is already
            // part of the tree that cleanup destroys.
            Component* c = o->AddComponent(std::move(made), *type->info);
            // Fields are named Type.field from the object's point of view.
            ReadComponentFields(cj, c, *type, false);
        }
    }
    if (auto ch = j.find("children"); ch != j.end()) {
        if (!ch->is_array()) {
            DataReader::Scope s(*this, "children");
            Fail("expected an array of objects");
        }
        std::map<std::string, int> childSeen;
        for (const Json& child : *ch) {
            BuildObject(child, o->transform(), path, childSeen);
            // The child left its own path in the reader. Without this reset, a following entry
            // that is not an object would be reported under the finished sibling's path.
            set_objectPath(path);
        }
    }
    return o;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

GameObject* SceneFile::BuildTree(const Json& object, const std::string& file, Transform* parent) {
    // The path prefix starts empty, so references in a prefab count from its own root, as in
    // "/Car/Door", wherever the parent stands.
    SceneReader r(file);
    std::map<std::string, int> seen;
    // A tree under a parent is not among the reader's roots; what it added goes on failure too.
    const int kept = parent ? parent->childCount() : 0;
    // New children come after those that were there before, so they are removed from the back down
    // to the old count. Going backwards keeps the indexes still to be visited from shifting.
    auto discard = [&] {
        for (GameObject* o : r.built) DestroyImmediate(o);
        if (parent)
            for (int i = parent->childCount() - 1; i >= kept; --i) DestroyImmediate(parent->GetChild(i)->gameObject());
    };
    try {
        GameObject* root = r.BuildObject(object, parent, "", seen);
        // Needs the complete tree, since a reference may point at something built after it.
        r.ResolveAll();
        return root;
    } catch (const Error&) {
        discard();
        throw;
    } catch (const std::exception& e) {
        discard();
        // Other exceptions, such as a JSON type error, become an Error with the file name in
        // front, while an Error passes through unchanged.
        throw Error(fmt::format("{}: {}", file, e.what()));
    }
}

// Every root is built and resolved before the first one leaves construction, so a mistake in the
// last object is found while none has been activated.
std::vector<GameObject*> SceneFile::Build(const Json& scene, const std::string& file) {
    SceneReader r(file);
    std::vector<GameObject*> roots;
    try {
        // The order of the tests counts: the const operator[] may be used only on an object that
        // has the key.
        if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
            r.Fail("a scene is {\"objects\": [...]}");
        // A "name" is accepted but not read; other extra keys are errors, which catches
        // misspellings.
        for (auto it = scene.begin(); it != scene.end(); ++it)
            if (it.key() != "objects" && it.key() != "name") {
                DataReader::Scope s(r, it.key());
                r.Fail("unknown key of a scene");
            }
        std::map<std::string, int> seen;
        for (const Json& o : scene["objects"]) roots.push_back(r.BuildObject(o, nullptr, "", seen));
        r.ResolveAll();
    } catch (const Error&) {
        // Goes by the reader's list because a root that failed midway was not returned and so is
        // missing from roots.
        for (GameObject* o : r.built) DestroyImmediate(o);
        throw;
    } catch (const std::exception& e) {
        for (GameObject* o : r.built) DestroyImmediate(o);
        throw Error(fmt::format("{}: {}", file, e.what()));
    }
    Engine& engine = Engine::Current();
    for (GameObject* root : roots) engine.EndConstruction(root);
    return roots;
}

std::vector<GameObject*> SceneFile::Load(const std::filesystem::path& file) {
    const std::string text = ReadFileWhole(file, content_limits::kSceneBytes, "a scene file");
    Json j;
    try {
        j = Json::parse(text);
    } catch (const Json::exception& e) {
        // A parse error has no object or field to name, so dashes keep their places in the
        // message.
        throw Error(fmt::format("{}: object '-': field '-': malformed JSON: {}", file.string(), e.what()));
    }
    return Build(j, file.string());
}

// ---------------------------------------------------------------------------------------------
// Saving

namespace {

// Writes the form SceneReader reads. A prefab instance comes out as plain objects with their
// parts; no link to the prefab is written.
class SceneWriter : public DataWriter {
public:
    explicit SceneWriter(std::span<GameObject* const> roots) {
        std::map<std::string, int> seen;
        // Paths are fixed for the whole set before writing starts, because an early object may
        // refer to a later one.
        for (GameObject* r : roots) AddPaths(r, fmt::format("/{}", Piece(r->name, seen)));
    }

    // An object, or the first component of its exact type on an object, is written as a plain
    // path. If /Lamp holds Transform, Light, Light, the first Light gives "/Lamp" and the second
    // gives that path with index 2.
    Json RefTo(const Object* target) const override {
        if (!target) return nullptr;
        if (auto* g = dynamic_cast<const GameObject*>(target)) return PathOf(g);
        auto* c = dynamic_cast<const Component*>(target);
        if (!c || !c->gameObject()) throw Error("a reference names something that is not an object or a component");
        const GameObject* g = c->gameObject();
        const auto& list = g->components();
        size_t index = 0;
        bool earlierOfSameType = false;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].get() == c) {
                index = i;
                break;
            }
            if (&list[i]->type() == &c->type()) earlierOfSameType = true;
        }
        if (!earlierOfSameType) return PathOf(g);
        return Json{{"path", PathOf(g)}, {"index", index}};
    }

    // Values a new object has anyway are left out, so the defaults tested here must match what the
    // reader leaves when a key is missing. Children keep their order, which the [k] suffixes in
    // paths depend on.
    Json WriteObject(const GameObject& o) {
        Json j = Json::object();
        j["name"] = o.name;
        if (o.tag != "Untagged") j["tag"] = o.tag;
        if (o.layer() != 0) j["layer"] = o.layer();
        if (!o.activeSelf()) j["active"] = false;
        const Transform* t = o.transform();
        Json tj = Json::object();
        if (!(t->localPosition() == Vec3{})) tj["position"] = ValueTraits<Vec3>::Write(t->localPosition(), *this);
        if (!(t->localRotation() == Quat::identity())) tj["rotation"] = ValueTraits<Quat>::Write(t->localRotation(), *this);
        if (!(t->localScale() == Vec3::one())) tj["scale"] = ValueTraits<Vec3>::Write(t->localScale(), *this);
        if (!tj.empty()) j["transform"] = std::move(tj);
        Json cs = Json::array();
        for (const auto& c : o.components()) {
            // The transform has its own key above, and a destroyed component may still stand in
            // the list.
            if (c.get() == t || c->destroyed()) continue;
            const TypeReflection* type = ReflectionOf(c->type());
            // Without reflection there is no type name or field list to write. The component is
            // dropped with a log entry and the save goes on.
            if (!type) {
                Log::Error("component {} on '{}' is not registered; left out of the saved data", c->type().name, o.name);
                continue;
            }
            cs.push_back(WriteComponent(*c, *type));
        }
        if (!cs.empty()) j["components"] = std::move(cs);
        Json children = Json::array();
        for (Transform* child : t->children()) children.push_back(WriteObject(*child->gameObject()));
        if (!children.empty()) j["children"] = std::move(children);
        return j;
    }

private:
    Json WriteComponent(const Component& c, const TypeReflection& type) {
        Json j = Json::object();
        j["type"] = type.name;
        if (!c.enabled()) j["enabled"] = false;
        const std::vector<Json>& defaults = DefaultsOf(type);
        const auto& fields = type.fields();
        const void* owner = static_cast<const Component*>(&c);
        for (size_t i = 0; i < fields.size(); ++i) {
            Json v = fields[i]->Write(owner, *this);
            // Both lists follow the order of type.fields(), so position i means the same field. If
            // no fresh component could be made, the defaults are empty and every field is written.
            if (i < defaults.size() && v == defaults[i]) continue;
            j[fields[i]->name] = std::move(v);
        }
        return j;
    }
    // What a fresh component of the type writes: fields equal to it are left out.
    const std::vector<Json>& DefaultsOf(const TypeReflection& type) {
        // Worked out once per type for this writer. The reference handed back stays good while the
        // map grows, because unordered_map does not move its elements on a rehash.
        auto it = _defaults.find(&type);
        if (it != _defaults.end()) return it->second;
        std::vector<Json> values;
        if (type.info && type.info->create)
            if (std::unique_ptr<Component> fresh = type.info->create()) {
                const void* owner = fresh.get();
                for (const FieldBinding* f : type.fields()) values.push_back(f->Write(owner, *this));
            }
        return _defaults.emplace(&type, std::move(values)).first->second;
    }
    Json PathOf(const GameObject* g) const {
        auto it = _paths.find(g);
        // The target is neither a saved root nor below one. Throwing here prevents a file whose
        // reference could not be resolved on loading.
        if (it == _paths.end())
            throw Error(fmt::format("a reference to '{}' points outside the objects being saved", g->name));
        return it->second;
    }
    void AddPaths(const GameObject* o, const std::string& path) {
        _paths[o] = path;
        std::map<std::string, int> seen;
        for (Transform* child : o->transform()->children())
            AddPaths(child->gameObject(), fmt::format("{}/{}", path, Piece(child->gameObject()->name, seen)));
    }

    std::unordered_map<const GameObject*, std::string> _paths;
    std::unordered_map<const TypeReflection*, std::vector<Json>> _defaults;
};

}  // namespace

Json SceneFile::Save(std::span<GameObject* const> roots) {
    SceneWriter w(roots);
    Json objects = Json::array();
    for (GameObject* r : roots) objects.push_back(w.WriteObject(*r));
    return Json{{"objects", std::move(objects)}};
}

Json SceneFile::SaveTree(const GameObject& root) {
    // The const is cast away just to fit the writer's span; the writer only reads the object.
    GameObject* const roots[] = {const_cast<GameObject*>(&root)};
    SceneWriter w(roots);
    return Json{{"root", w.WriteObject(root)}};
}

// ---------------------------------------------------------------------------------------------
// Prefabs

GameObject* SceneFile::TemplateHolder() {
    static Ref<GameObject> holder;
    // When the Ref yields no object, on first use or once the holder is gone, a new holder is
    // made.
    if (GameObject* h = holder.get()) return h;
    GameObject* h = Engine::Current().CreateObject("[prefab templates]");
    // Inactive, so templates below it are not active in the hierarchy even when their own flag is
    // on. It is also marked as a survivor, or the next scene switch would destroy it with its
    // templates.
    h->SetActive(false);
    SceneManager::DontDestroyOnLoad(h);
    holder = h;
    return h;
}

// Builds the template on first use and hands out the same one while it lives. A broken prefab file
// therefore throws here and not when the asset is loaded.
GameObject* Prefab::Template() const {
    if (GameObject* t = _template.get()) return t;
    auto& building = PrefabsInProgress();
    // Taken out again on both ways out. An entry left after a failure would make later uses report
    // a prefab that contains itself.
    building.insert(this);
    try {
        GameObject* holder = SceneFile::TemplateHolder();
        GameObject* root = SceneFile::BuildTree(*data, file, holder->transform());
        // BuildTree leaves construction open. It is closed before the template is stored, so
        // copies come from a finished tree.
        Engine::Current().EndConstruction(root);
        _template = root;
    } catch (...) {
        building.erase(this);
        throw;
    }
    building.erase(this);
    return _template.get();
}

// The first call for a prefab may have to build its template, so it can throw the Error of a
// broken file.
GameObject* Instantiate(const Prefab& prefab, Transform* parent) { return Instantiate(*prefab.Template(), parent); }

GameObject* Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent) {
    return Instantiate(*prefab.Template(), position, rotation, parent);
}

}  // namespace engine
