#pragma once

#include "engine/core/component.h"
#include "engine/core/signal.h"
#include "engine/data/registry.h"

#include <string>
#include <vector>

// The first-run tutorial written as a table, one row a step. At its creation it makes the steps
// of the tutorial machine on the same object (which must come after it, and have no steps of its
// own). A row's step, in this order:
// - at its start switches every control of the object's TutorialFocus off and the row's `focus`
//   elements on, then shows the hint: the child of "Hint" named by the row's `hint`; a hint with
//   no such child is made from the panel's "Label" child, whose text id follows the name;
// - is asked every `interval` seconds of scaled time (-1 never): each of `checks`, the object's
//   TutorialChecks entry points of those names, writes the step machine's shared answer in turn;
// - at its end hides the hint.
// A row's own `onStart`/`onEnd` listeners run after those, for the odd step.
class TutorialTable : public engine::Component {
public:
    struct Row {
        // A label for the log.
        std::string name;
        // The hint's object name and text id; empty for none.
        std::string hint;
        std::vector<std::string> checks;
        float interval = -1;
        std::vector<std::string> focus;
        engine::Signal<> onStart;
        engine::Signal<> onEnd;

        static void Register(engine::TypeBuilder<Row>& t);
    };

    std::vector<Row> rows;

    static void Register(engine::TypeBuilder<TutorialTable>& t);

protected:
    void OnCreate() override;

private:
    // The hint object of that id under the panel, made from its "Label" child when missing.
    [[nodiscard]] engine::GameObject* Hint(const std::string& id) const;
};
