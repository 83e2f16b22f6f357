// A replay file as large as the format allows, timed from reading it to the end of its run.
//
//   bench_replay            every event a press of another finger, all in the first frame
//                           (figure replay_max_pointers_s), then every finger pressed and
//                           lifted again in turn (figure replay_max_taps_s)
//   bench_replay --events N the same with N events instead of the format's largest count
#include "bench/bench_support.h"

#include "engine/core/engine.h"
#include "engine/data/scene_manager.h"
#include "engine/platform/application.h"
#include "engine/platform/preference_store.h"
#include "engine/runtime/replay_file.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_journal.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::string_view kVersion = "bench";

engine::ReplayFile MakeFile(std::size_t events, bool lifted) {
    engine::ReplayFile f;
    f.gameVersion = std::string(kVersion);
    f.frames = 2;
    f.events.reserve(events);
    for (std::size_t i = 0; i < events; ++i) {
        const auto id = static_cast<std::int64_t>(lifted ? i / 2 : i);
        const engine::InputKind kind = lifted && i % 2 ? engine::InputKind::PointerUp : engine::InputKind::PointerDown;
        // Spread over the screen, so the presses land on whatever the first scene shows.
        f.events.push_back({0, kind, id, static_cast<float>((id * 37) % 1920), static_cast<float>((id * 53) % 1080)});
    }
    return f;
}

// Reads the file and plays it on the game's first scene the way --replay does; seconds taken.
double Replay(const std::filesystem::path& file) {
    const auto start = Clock::now();
    engine::ReplayFile f = engine::ReplayFile::Read(file, kVersion);
    engine::Engine e;
    engine::RuntimeOptions runtime;
    runtime.headless = true;
    engine::EventSystem& events = *engine::Runtime::Install(e, runtime).events;
    engine::InputJournal journal(std::move(f.events));
    events.set_journal(&journal);
    engine::SceneManager::LoadSceneNow(0);
    for (std::uint64_t frame = 0; frame < f.frames; ++frame) {
        journal.Feed(events);
        e.Step(1.0f / 60.0f);
    }
    events.set_journal(nullptr);
    e.ClearScene();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t count = engine::ReplayFile::kMaxEvents;
    if (argc == 3 && std::strcmp(argv[1], "--events") == 0) count = std::strtoull(argv[2], nullptr, 10);
    engine::Application::set_isHeadless(true);
    engine::PreferenceStore::Main().OpenScratch();
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "crosswire-bench-replay.replay";
    const std::pair<const char*, bool> shapes[] = {{"replay_max_pointers_s", false}, {"replay_max_taps_s", true}};
    for (const auto& [name, lifted] : shapes) {
        MakeFile(count, lifted).Write(file);
        std::printf("%s: %zu events, %ju bytes\n", name, count, static_cast<std::uintmax_t>(std::filesystem::file_size(file)));
        bench::Figure(name, Replay(file), "s");
    }
    std::filesystem::remove(file);
    SDL_Quit();
    return 0;
}
