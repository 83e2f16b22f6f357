/*
 * Changes the playing track through a routine that fades one audio source down, swaps its clip and
 * fades it up again. Switch validates the index and records it in `current` before starting the
 * routine, and the routine reads `current` only at the swap. SwitchNext just computes an index and
 * goes through Switch.
 */
#include "game/Scripts/clip_switcher.h"

#include "engine/core/log.h"
#include "engine/core/time.h"

#include <algorithm>
#include <cmath>

namespace {

// Steps v toward t by at most d and lands exactly on t instead of overshooting: from 0.05 toward 0
// with d = 0.1 gives 0. d must not be negative.
float MoveTowards(float v, float t, float d) {
    if (std::abs(t - v) <= d) return t;
    return v + (t > v ? d : -d);
}

}  // namespace

engine::AudioSource* ClipSwitcher::source() {
    if (!_source) _source = GetComponent<engine::AudioSource>();
    return _source.get();
}

void ClipSwitcher::Switch(int i) {
    // Tested before the range, so asking for the current index is silent even when the list is
    // empty.
    if (i == current) return;
    if (i < 0 || static_cast<size_t>(i) >= clips.size()) {
        engine::Log::Error("ClipSwitcher on {}: track {} is outside its {} tracks", name(), i, clips.size());
        return;
    }
    current = i;
    StartRoutine(Switching());
}

void ClipSwitcher::SwitchNext() {
    if (clips.empty()) {
        engine::Log::Error("ClipSwitcher on {}: no tracks to switch to", name());
        return;
    }
    // With 3 tracks and current = 2 this gives 3 % 3 = 0. With a single track it gives the current
    // index, and Switch does nothing.
    Switch((current + 1) % static_cast<int>(clips.size()));
}

engine::Routine ClipSwitcher::Switching() {
    // Each wait lasts as long as the frame did, read afresh: no progress while time stands still.
    while (true) {
        // Fetched again after every wait, because the source may have gone while the routine was
        // suspended.
        engine::AudioSource* s = source();
        if (!s) co_return;
        if (s->volume <= 0.01f) break;
        s->volume = MoveTowards(s->volume, 0, engine::Time::deltaTime());
        co_await engine::WaitSeconds(engine::Time::deltaTime());
    }
    if (engine::AudioSource* s = source()) {
        s->clip = clips[static_cast<size_t>(current)].source;
        s->Play();
    }
    while (true) {
        engine::AudioSource* s = source();
        if (!s) co_return;
        // A goal outside the source's range could never be reached.
        const float goal = std::clamp(_volume, 0.0f, 1.0f);
        // A volume already at or above the goal ends the routine at once, so this loop never
        // lowers it. From 0.01 to 0.99 at half a unit per second takes about 2 s.
        if (s->volume >= goal - 0.01f) break;
        s->volume = MoveTowards(s->volume, goal, engine::Time::deltaTime() * 0.5f);
        co_await engine::WaitSeconds(engine::Time::deltaTime());
    }
}

void ClipSwitcher::Clip::Register(engine::TypeBuilder<Clip>& t) { t.Name("ClipSwitcher.Clip").Field("source", &Clip::source); }

void ClipSwitcher::Register(engine::TypeBuilder<ClipSwitcher>& t) {
    t.Name("ClipSwitcher")
        .Field("current", &ClipSwitcher::current)
        .Field("_volume", &ClipSwitcher::_volume)
        .Field("clips", &ClipSwitcher::clips)
        .Field("_source", &ClipSwitcher::_source)
        .EntryPoint("set_volume", &ClipSwitcher::set_volume)
        .EntryPoint("Switch", &ClipSwitcher::Switch)
        .EntryPoint("SwitchNext", &ClipSwitcher::SwitchNext);
}

CROSSWIRE_REGISTER(ClipSwitcher)
