/*
 * Runs a check by resetting the static record, passing it to the signal and reading it back, so no
 * answer carries over from an earlier check.
 */
#include "game/TutorialManager/check_function.h"

namespace Varnelo::TutorialManager {

BoolReference CheckFunction::result;

bool CheckFunction::Invoke() {
    result.value = false;
    if (function.listenerCount() > 0) function.Invoke(result);
    return result.value;
}

void CheckFunction::Register(engine::TypeBuilder<CheckFunction>& t) {
    t.Name("CheckFunction").Field("function", &CheckFunction::function).EntryPoint("Invoke", &CheckFunction::Invoke);
}

}  // namespace Varnelo::TutorialManager
