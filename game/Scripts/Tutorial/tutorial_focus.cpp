/*
 * Each public call walks the list and passes the chosen indices to Switch, which gives the mask
 * and the control the same state. Enabling only adds to what is already on, so a caller that wants
 * one group alone calls DisableAllElements first.
 */
#include "game/Scripts/Tutorial/tutorial_focus.h"

#include "engine/core/log.h"

void TutorialFocus::EnableElement(const std::string& name) {
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i].name == name) Switch(i, true);
}

void TutorialFocus::EnableAllElements() {
    for (size_t i = 0; i < elements.size(); ++i) Switch(i, true);
}

void TutorialFocus::DisableAllElements() {
    for (size_t i = 0; i < elements.size(); ++i) Switch(i, false);
}

void TutorialFocus::Switch(size_t index, bool on) {
    Element& element = elements[index];
    // Done before the control is looked at, so an element with no control still shows and hides
    // its mask.
    if (engine::GameObject* mask = element.mask.get()) mask->SetActive(on);
    if (engine::Component* behaviour = element.behaviour.get()) {
        behaviour->set_enabled(on);
        return;
    }
    // Sized on first need because elements is public and may grow; resize keeps the flags already
    // set, which go by index.
    if (_reported.size() < elements.size()) _reported.resize(elements.size(), false);
    if (_reported[index]) return;
    _reported[index] = true;
    engine::Log::Error("TutorialFocus on '{}': element '{}' has no control to switch", name(), element.name);
}

void TutorialFocus::Element::Register(engine::TypeBuilder<Element>& t) {
    t.Name("TutorialFocus.Element")
        .Field("name", &Element::name)
        .Field("mask", &Element::mask)
        .Field("behaviour", &Element::behaviour);
}

void TutorialFocus::Register(engine::TypeBuilder<TutorialFocus>& t) {
    t.Name("TutorialFocus")
        .Field("elements", &TutorialFocus::elements)
        .EntryPoint("EnableElement", &TutorialFocus::EnableElement)
        .EntryPoint("EnableAllElements", &TutorialFocus::EnableAllElements)
        .EntryPoint("DisableAllElements", &TutorialFocus::DisableAllElements);
}

CROSSWIRE_REGISTER(TutorialFocus)
