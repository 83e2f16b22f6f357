/*
 * Turns the rows into steps of the Tutorial beside it, once, at creation. A first pass resolves
 * check names to method pointers and hint names to objects, throwing on what it cannot find. A
 * second pass fills the steps with listeners that act on the focus, the hints and the row's own
 * signals. After that the table does nothing itself; its rows stay in use through those listeners.
 */
#include "game/Scripts/Tutorial/tutorial_table.h"

#include "game/Scripts/Tutorial/tutorial_checks.h"
#include "game/Scripts/Tutorial/tutorial_focus.h"
#include "game/TutorialManager/tutorial.h"

#include "engine/core/error.h"
#include "engine/core/game_object.h"
#include "engine/core/instantiate.h"

#include <fmt/format.h>

using Varnelo::TutorialManager::Tutorial;

void TutorialTable::OnCreate() {
    auto* tutorial = GetComponent<Tutorial>();
    auto* checks = GetComponent<TutorialChecks>();
    auto* focus = GetComponent<TutorialFocus>();
    if (!tutorial || !checks || !focus)
        throw engine::Error(fmt::format("TutorialTable on '{}' needs a Tutorial, TutorialChecks and TutorialFocus beside it", name()));
    // The machine starts at its own creation: its steps must be there by then, and be these.
    if (tutorial->created() || !tutorial->steps.empty())
        throw engine::Error(fmt::format("TutorialTable on '{}' must come before a Tutorial without steps of its own", name()));
    // Everything looked up before any step is made: a broken table leaves the machine empty.
    std::vector<std::vector<TutorialChecks::Check>> asks(rows.size());
    // Both lists run parallel to rows; a null hint means the row shows none.
    std::vector<engine::GameObject*> hints(rows.size(), nullptr);
    for (size_t i = 0; i < rows.size(); ++i) {
        for (const std::string& check : rows[i].checks) {
            const TutorialChecks::Check f = TutorialChecks::Named(check);
            if (!f) throw engine::Error(fmt::format("TutorialTable on '{}': step '{}' has no check '{}'", name(), rows[i].name, check));
            asks[i].push_back(f);
        }
        // Rows with the same hint name share one object: the first lookup makes it, later ones
        // find it under the panel.
        if (!rows[i].hint.empty()) hints[i] = Hint(rows[i].hint);
    }
    // Sized once: a step's code listeners stay with the step they were added to, not with a copy.
    tutorial->steps.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        Tutorial::TutorialStep& step = tutorial->steps[i];
        step.name = row.name;
        step.checkDelay = row.interval;
        for (const TutorialChecks::Check f : asks[i]) step.checkFunction.function.AddListener(checks, f);
        // Must be added before the row's own elements, or it would switch them off again at once.
        step.onStart.AddListener(focus, &TutorialFocus::DisableAllElements);
        // The lambda holds its own copy of the name, so it does not depend on the row's focus list
        // later.
        for (const std::string& element : row.focus)
            step.onStart.AddListener([focus, element] { focus->EnableElement(element); }, focus->id());
        if (engine::GameObject* hint = hints[i]) {
            step.onStart.AddListener([hint] { hint->SetActive(true); }, hint->id());
            step.onEnd.AddListener([hint] { hint->SetActive(false); }, hint->id());
        }
        // These two listeners hold a reference into rows, so rows must not be resized or reordered
        // once the steps exist.
        step.onStart.AddListener([&row] { row.onStart.Invoke(); }, id());
        step.onEnd.AddListener([&row] { row.onEnd.Invoke(); }, id());
    }
}

engine::GameObject* TutorialTable::Hint(const std::string& hintId) const {
    engine::Transform* panel = transform()->Find("Hint");
    if (!panel) throw engine::Error(fmt::format("TutorialTable on '{}' has no \"Hint\" child for hint '{}'", name(), hintId));
    if (engine::Transform* made = panel->Find(hintId)) return made->gameObject();
    engine::Transform* label = panel->Find("Label");
    if (!label) throw engine::Error(fmt::format("TutorialTable on '{}': no hint '{}' and no \"Label\" to make it from", name(), hintId));
    engine::GameObject* hint = engine::Instantiate(*label->gameObject(), panel);
    // The name is what the next search goes by; without it each row using this hint would make
    // another copy.
    hint->name = hintId;
    // Hidden until the start of a step shows it.
    hint->SetActive(false);
    return hint;
}

void TutorialTable::Row::Register(engine::TypeBuilder<Row>& t) {
    t.Name("TutorialTable.Row")
        .Field("name", &Row::name)
        .Field("hint", &Row::hint)
        .Field("checks", &Row::checks)
        .Field("interval", &Row::interval)
        .Field("focus", &Row::focus)
        .Field("onStart", &Row::onStart)
        .Field("onEnd", &Row::onEnd);
}

void TutorialTable::Register(engine::TypeBuilder<TutorialTable>& t) { t.Name("TutorialTable").Field("rows", &TutorialTable::rows); }

CROSSWIRE_REGISTER(TutorialTable)
