// libFuzzer's entry point for one target, named at compile time; the body is the same one the
// replay of the regression corpus runs.
#include "fuzz/fuzz_target.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const crosswire_fuzz::FuzzTarget* target = [] {
        const crosswire_fuzz::FuzzTarget* t = crosswire_fuzz::FindTarget(CROSSWIRE_FUZZ_TARGET);
        if (!t) {
            std::fprintf(stderr, "no fuzz target named '%s'\n", CROSSWIRE_FUZZ_TARGET);
            std::abort();
        }
        return t;
    }();
    (void)crosswire_fuzz::RunInput(*target, {data, size});
    return 0;
}
