/*
 * Gives each input the same starting state inside one long-lived process. The constructor makes a
 * temporary folder tree, points the process-wide engine services at it and ends with the same
 * Reset that follows each input. Write notes every path it makes so that Reset can delete the
 * files, and the engine is made on first request, then only cleared.
 */
#include "fuzz/sandbox.h"

#include "fuzz/fuzz_target.h"

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/data/asset.h"
#include "engine/data/scene_file.h"
#include "engine/platform/analytics_sink.h"
#include "engine/platform/content_path.h"
#include "engine/platform/preference_store.h"
#include "engine/platform/render_scale.h"

#include <fstream>
#include <unistd.h>

namespace crosswire_fuzz {

// The process id keeps fuzzers running side by side out of each other's folders. _base is declared
// first in the class, and has to be, because the other two paths are built from it.
Sandbox::Sandbox()
    : _base(std::filesystem::temp_directory_path() / ("crosswire-fuzz-" + std::to_string(::getpid()))),
      _root(_base / "content"),
      _scratch(_base / "scratch") {
    // A finding ends in abort(), which skips the destructor, so a folder from an earlier process
    // with the same id can still be here.
    std::filesystem::remove_all(_base);
    std::filesystem::create_directories(_root);
    std::filesystem::create_directories(_scratch);
    // Thousands of inputs a second each log their error; the console would cost more than the load.
    engine::Log::SetConsoleEnabled(false);
    // A broken invariant is a finding, whatever the build type.
    engine::SetAssertHandler(engine::FatalAssertHandler);
    engine::Runtime::RegisterEngineTypes();
    // What the game reads and writes while its components are made stays in a private folder.
    engine::PreferenceStore::Main().Open(_base / "data");
    _roots.push_back(_root);
    for (auto& r : engine::ContentPath::DefaultRoots()) _roots.push_back(std::move(r));
    std::filesystem::create_directories(_root / "materials");
    static constexpr std::string_view kPng[] = {".png"};
    // The copy is not noted in _written, so it outlasts every Reset. Without the source picture in
    // the content, the copy is skipped.
    if (auto picture = engine::ContentPath::Find("sprites/crosshair", _roots, kPng))
        std::filesystem::copy_file(*picture, _root / "materials" / kPicture);
    // Comes last because it uses the finished list of roots and empties the preference store
    // opened above.
    Reset();
}

Sandbox::~Sandbox() {
    // The engine goes first, while the roots and the folder it worked with still exist.
    _engine.reset();
    engine::Assets::SetRoots(engine::ContentPath::DefaultRoots());
    std::error_code ec;
    std::filesystem::remove_all(_base, ec);
}

Sandbox& Sandbox::Get() {
    static Sandbox sandbox;
    return sandbox;
}

std::filesystem::path Sandbox::Write(std::string_view relative, std::span<const uint8_t> bytes) {
    return Write(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// `relative` must not be absolute, or the path join would drop _root. The path is noted before the
// file is opened, so a write that fails halfway is still cleaned up. The stream closes on return,
// so the caller can load the file at once.
std::filesystem::path Sandbox::Write(std::string_view relative, std::string_view text) {
    const std::filesystem::path file = _root / relative;
    std::filesystem::create_directories(file.parent_path());
    _written.push_back(file);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return file;
}

// Also the only place that fills _modules: call this before modules(), as LoadBuildList does.
engine::Engine& Sandbox::engine() {
    if (!_engine) {
        _engine = std::make_unique<engine::Engine>();
        _modules = engine::Runtime::Install(*_engine, {});
    }
    return *_engine;
}

void Sandbox::Reset() {
    // The engine stays: making its modules again (the physics world above all) would cost more
    // than most loads. Clearing the scene takes every object, the prefab templates included.
    if (_engine) _engine->ClearScene();
    // The roots are the same every time; setting them again is what keeps an asset cached for one
    // input from answering for the next one's file at the same path.
    engine::Assets::SetRoots(_roots);
    engine::AnalyticsSink::Reset();
    engine::PreferenceStore::Main().DeleteAll();
    engine::PreferenceStore::Main().Flush();
    engine::RenderScale::SetTarget({});
    engine::RenderScale::Set(1);
    // A fixed seed lets an input draw the same random numbers alone as after thousands of others.
    engine::Random::Seed(1);
    std::error_code ec;
    // A path written twice is listed twice; the second removal finds nothing and does no harm.
    for (const auto& file : _written) std::filesystem::remove(file, ec);
    _written.clear();
    // Files here do not go through Write, so the folder is emptied whole but kept itself.
    for (const auto& entry : std::filesystem::directory_iterator(_scratch, ec)) std::filesystem::remove_all(entry.path(), ec);
}

// Call it from the loader, before RunInput resets the sandbox and clears the evidence. Each object
// is judged by the top of its parent chain: Handle under Door under the template holder passes,
// while the same Handle under a Door at the top of the scene is a leftover.
void Sandbox::ExpectOnlyTemplatesLeft(std::string_view what) const {
    if (!_engine) return;
    const engine::Engine& e = *_engine;
    const engine::GameObject* holder = engine::SceneFile::TemplateHolder();
    std::string left;
    e.ForEachObject([&](engine::GameObject* o) {
        const engine::Transform* t = o->transform();
        while (t->parent()) t = t->parent();
        if (t->gameObject() != holder) left = o->name;
        return !left.empty();
    });
    if (!left.empty()) throw Finding(std::string("a failed ") + std::string(what) + " load left the object '" + left + "' behind");
}

}  // namespace crosswire_fuzz
