#include "app/version.h"

#include <CLI/CLI.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    CLI::App app{"Crosswire"};
    app.set_version_flag("--version", CROSSWIRE_VERSION);
    bool headless = false;
    app.add_flag("--headless", headless, "run without window or sound");
    CLI11_PARSE(app, argc, argv);
    std::puts("crosswire");
    return 0;
}
