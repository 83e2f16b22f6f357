// Animator controllers: loaded by path, then played on an object with the children its tracks
// name, every state entered and every parameter flipped, so the clips are sampled and their
// events fired.
#include "fuzz/sandbox.h"
#include "fuzz/seed_files.h"
#include "fuzz/targets/targets.h"

#include "engine/anim/animator.h"
#include "engine/core/transform.h"
#include "engine/data/asset.h"

#include <algorithm>

namespace crosswire_fuzz {
namespace {

// Makes the objects a track's path leads through, below root.
void MakePath(engine::Engine& e, engine::GameObject* root, std::string_view path) {
    engine::Transform* at = root->transform();
    int depth = 0;
    while (!path.empty() && ++depth <= 8) {
        const size_t slash = path.find('/');
        const std::string name(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        engine::Transform* next = nullptr;
        for (engine::Transform* c : at->children())
            if (c->gameObject()->name == name) next = c;
        if (!next) {
            engine::GameObject* o = e.CreateObject(name);
            o->transform()->SetParent(at, false);
            next = o->transform();
        }
        at = next;
    }
}

}  // namespace

void LoadAnimatorController(Sandbox& sandbox, std::span<const uint8_t> bytes) {
    engine::Engine& e = sandbox.engine();
    auto controller = sandbox.WriteAndLoad<engine::AnimatorController>("animations/Fuzzed", bytes);

    engine::GameObject* root = e.CreateObject("Animated");
    size_t made = 0;
    for (const engine::AnimationClip& clip : controller->clips())
        for (const engine::AnimationTrack& track : clip.tracks)
            if (++made <= 32) MakePath(e, root, track.path);
    auto* animator = root->AddComponent<engine::Animator>();
    animator->controller = controller;
    const size_t states = std::min<size_t>(controller->states().size(), 16);
    for (size_t i = 0; i < states; ++i) {
        animator->Play(controller->states()[i].name);
        for (float dt : {0.0f, 0.1f, 0.5f, 2.0f}) animator->Advance(dt);
    }
    for (const engine::AnimatorParameter& p : controller->parameters()) {
        animator->SetBool(p.name, !p.value);
        animator->Advance(0.25f);
        animator->SetBool(p.name, p.value);
        animator->Advance(0.25f);
    }
}

void AnimatorControllerSeeds(const std::filesystem::path& content, const SeedSink& sink) {
    CopyFiles(content, "animations", ".json", sink);
}

}  // namespace crosswire_fuzz
