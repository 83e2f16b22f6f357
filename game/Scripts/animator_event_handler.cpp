#include "game/Scripts/animator_event_handler.h"

void AnimatorEventHandler::OnEvent(const std::string& name) {
    // By index: a listener that changes the list (through data wiring) must not leave the walk on freed storage.
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].name == name) events[i].onEvent.Invoke();
}

void AnimatorEventHandler::AnimatorEvent::Register(engine::TypeBuilder<AnimatorEvent>& t) {
    t.Name("AnimatorEvent").Field("name", &AnimatorEvent::name).Field("onEvent", &AnimatorEvent::onEvent);
}

void AnimatorEventHandler::Register(engine::TypeBuilder<AnimatorEventHandler>& t) {
    t.Name("AnimatorEventHandler").Field("events", &AnimatorEventHandler::events).EntryPoint("OnEvent", &AnimatorEventHandler::OnEvent);
}

CROSSWIRE_REGISTER(AnimatorEventHandler)
