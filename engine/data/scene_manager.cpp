/*
 * Replaces the running scene by another one from the build list, chosen by index. A load has two
 * steps, Read, which parses the file, and Switch, which destroys the old objects and builds the
 * new ones. LoadScene reads at once and queues the switch, LoadSceneAsync queues both, and
 * LoadSceneNow does both immediately; OnEndFrame works through the queue one step at a time. Roots
 * listed as survivors stay through a switch. A small second module flushes the preference store at
 * the end of a frame.
 */
#include "engine/data/scene_manager.h"

#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/data/asset.h"
#include "engine/data/content_limits.h"
#include "engine/data/json.h"
#include "engine/data/scene_file.h"
#include "engine/platform/content_path.h"
#include "engine/platform/preference_store.h"
#include "engine/platform/whole_file.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace engine {
namespace {


// Survivors by id, so a destroyed one simply stops matching.
std::vector<ObjectId>& Survivors() {
    static std::vector<ObjectId> ids;
    return ids;
}

bool Survives(const GameObject* o) {
    // The list holds ids of root objects, so asking about a child gives false even when its root
    // survives.
    for (ObjectId id : Survivors())
        if (id == o->id()) return true;
    return false;
}

}  // namespace

SceneManager::SceneManager() = default;

SceneManager::~SceneManager() = default;

SceneManager* SceneManager::Install(Engine& engine) { return engine.AddModule(std::unique_ptr<SceneManager>(new SceneManager())); }

SceneManager* SceneManager::Current() { return Engine::CurrentModule<SceneManager>(); }

const std::vector<std::string>& SceneManager::buildList() {
    // Read on first use and then kept. With no build file an empty list is kept, which CheckIndex
    // reports; a broken file throws before anything is stored, so the next call reads it again.
    if (_buildList) return *_buildList;
    std::vector<std::string> scenes;
    static constexpr std::string_view kJson[] = {".json"};
    if (auto file = Assets::FindFile("build", kJson)) {
        const std::string text = ReadFileWhole(*file, content_limits::kBuildListBytes, "a build list");
        try {
            const nlohmann::json j = nlohmann::json::parse(text);
            // Iterating a single string would read it as a list of one: the shape is checked first.
            if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
                throw Error("the build list is {\"scenes\": [\"Scenes/Name\", ...]}");
            // An entry that is not a string throws here, and the handler below adds the file name.
            for (const auto& s : j["scenes"]) scenes.push_back(s.get<std::string>());
        } catch (const std::exception& e) {
            throw Error(fmt::format("{}: object '-': field 'scenes': {}", file->string(), e.what()));
        }
    }
    _buildList = std::move(scenes);
    return *_buildList;
}

void SceneManager::SetBuildList(std::vector<std::string> scenes) { _buildList = std::move(scenes); }

// Where content was looked for, in order, each with what was found there.
static std::string LookedIn() {
    std::vector<std::filesystem::path> places = Assets::roots();
    // The default roots leave out the folders that do not exist; those were looked at too.
    if (places == ContentPath::DefaultRoots()) places = ContentPath::CandidateRoots();
    if (places.empty()) return "no content folder at all";
    std::string out;
    for (const std::filesystem::path& p : places) {
        std::error_code ec;
        // The first true test decides, so the order runs from a missing folder to a readable one.
        // This text is used when the build list is empty, hence a build.json that exists must name
        // no scene. The error_code overloads keep a file system error from replacing the message
        // being put together.
        const char* found = !std::filesystem::exists(p, ec)         ? "no such folder"
                            : !std::filesystem::is_directory(p, ec) ? "not a folder"
                            : std::filesystem::is_empty(p, ec)      ? "empty"
                            : std::filesystem::exists(p / "build.json", ec) ? "a build list naming no scene"
                                                                    : "no build.json";
        out += fmt::format("{}{} ({})", out.empty() ? "" : ", ", p.string(), found);
    }
    return out;
}

void SceneManager::CheckIndex(int index) {
    const auto& list = buildList();
    // Tested first, since the range message below would read 0..-1 for an empty list. With three
    // scenes, 0 to 2 pass and 3 is refused.
    if (list.empty())
        throw Error(fmt::format("no content found: no content folder holds a build list (build.json) naming a scene; looked in {}",
                                LookedIn()));
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        throw Error(fmt::format("scene build index {} is outside the build list (0..{})", index,
                                static_cast<int>(list.size()) - 1));
}

void SceneManager::Read(SceneOperation& op) {
    // Expects an index that CheckIndex has accepted.
    const std::string& path = buildList()[static_cast<size_t>(op._index)];
    static constexpr std::string_view kJson[] = {".json"};
    auto file = Assets::FindFile(path, kJson);
    if (!file) throw Error(fmt::format("scene {} ('{}') has no file in the content folders", op._index, path));
    const std::string text = ReadFileWhole(*file, content_limits::kSceneBytes, "a scene file");
    try {
        op._data = std::make_shared<nlohmann::json>(nlohmann::json::parse(text));
    } catch (const nlohmann::json::exception& e) {
        throw Error(fmt::format("{}: object '-': field '-': malformed JSON: {}", file->string(), e.what()));
    }
    op._file = file->string();
    op._read = true;
    // Stays at 0.9 until Switch has built the scene and sets 1.
    op._progress = 0.9f;
}

void SceneManager::Switch(SceneOperation& op) {
    Engine& engine = Engine::Current();
    // Roots are gathered before anything is destroyed, because destroying changes the engine's
    // list of objects. Their children go with them.
    std::vector<GameObject*> roots;
    for (GameObject* o : engine.objects())
        if (!o->transform()->parent() && !Survives(o)) roots.push_back(o);
    // Every old object leaves the hierarchy before any is destroyed.
    for (GameObject* r : roots)
        if (r->alive()) r->SetActive(false);
    for (GameObject* r : roots) engine.DestroyImmediate(r);
    const std::string& path = buildList()[static_cast<size_t>(op._index)];
    // "Scenes/Level1" gives the name Level1, and a path without a slash is used whole. It is set
    // before Build, so code that runs while objects are activated already sees the new scene.
    _active = Scene{op._index, path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1)};
    try {
        SceneFile::Build(*op._data, op._file);
    } catch (...) {
        // The old scene is gone by now, so there is no way back. Marking the operation done as
        // well as failed lets a caller that waits for done stop waiting.
        op._data.reset();
        op._done = true;
        op._failed = true;
        throw;
    }
    op._data.reset();
    op._progress = 1;
    op._done = true;
}

void SceneManager::LoadScene(int buildIndex) {
    SceneManager* current = Current();
    if (!current) return;
    SceneManager& m = *current;
    m.CheckIndex(buildIndex);
    auto op = std::make_shared<SceneOperation>();
    op->_index = buildIndex;
    // Read at once, so a missing or malformed file throws to the caller while the present scene is
    // untouched. The switch waits for the end of the frame.
    m.Read(*op);
    m._queue.push_back(std::move(op));
}

std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    SceneManager* current = Current();
    if (!current) return nullptr;
    SceneManager& m = *current;
    m.CheckIndex(buildIndex);
    auto op = std::make_shared<SceneOperation>();
    op->_index = buildIndex;
    // Queued unread, and shared with the caller, who can follow it. File errors show up in the
    // operation and the log instead of as an exception here.
    m._queue.push_back(op);
    return op;
}

void SceneManager::LoadSceneNow(int buildIndex) {
    SceneManager* current = Current();
    if (!current) return;
    SceneManager& m = *current;
    m.CheckIndex(buildIndex);
    SceneOperation op;
    op._index = buildIndex;
    m.Read(op);
    // Destroys the old scene before returning, so pointers to its objects are dead afterwards.
    // Loads already in the queue stay there and still run.
    m.Switch(op);
}

Scene SceneManager::activeScene() {
    const SceneManager* m = Current();
    return m ? m->_active : Scene{};
}

void SceneManager::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Switch looks at roots alone, so the mark goes to the topmost parent, and everything below
    // that stays too.
    GameObject* root = object;
    while (root->transform()->parent()) root = root->transform()->parent()->gameObject();
    // Ids of dead objects are dropped on the way, which keeps the list from growing over many
    // scenes.
    std::erase_if(Survivors(), [](ObjectId id) { return !Object::IsAlive(id); });
    if (!Survives(root)) Survivors().push_back(root->id());
}

// Takes one step per call: a load from LoadScene is already read and switches now, while an
// asynchronous one needs two calls. Errors are logged because no caller is left to catch them.
void SceneManager::OnEndFrame() {
    if (_queue.empty()) return;
    std::shared_ptr<SceneOperation> op = _queue.front();
    if (!op->_read) {
        // Reading is this frame's step; the switch waits for the next end of frame.
        try {
            Read(*op);
        } catch (const std::exception& e) {
            _queue.pop_front();
            op->_done = true;
            op->_failed = true;
            Log::Error("scene load failed: {}", e.what());
        }
        return;
    }
    // Removed before the switch, so a failing scene is not tried again and loads requested by the
    // new scene line up behind. The local shared pointer keeps the operation alive.
    _queue.pop_front();
    try {
        Switch(*op);
    } catch (const std::exception& e) {
        Log::Error("scene load failed: {}", e.what());
    }
}

PreferenceFlushModule* PreferenceFlushModule::Install(Engine& engine) {
    return engine.AddModule(std::unique_ptr<PreferenceFlushModule>(new PreferenceFlushModule()));
}

void PreferenceFlushModule::OnEndFrame() {
    PreferenceStore& store = PreferenceStore::Main();
    if (store.isOpen()) store.Flush();
}

}  // namespace engine
