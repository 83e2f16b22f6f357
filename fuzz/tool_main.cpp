// crosswire-fuzz: the fuzz targets without libFuzzer. Replays inputs (the regression corpus, a
// crash found by tools/fuzz.sh), writes each target's seeds from the content folder, and prints
// the dictionary of registered names.
#include "fuzz/dictionary.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/seed_files.h"

#include "engine/core/error.h"
#include "engine/platform/content_path.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using crosswire_fuzz::FuzzTarget;

// Gives the exit code too, so a caller can return it directly: 2 for a wrong call, against 1 for
// an exception caught in main.
int Usage() {
    std::fprintf(stderr,
                 "usage: crosswire-fuzz list\n"
                 "       crosswire-fuzz replay TARGET FILE-OR-FOLDER...\n"
                 "       crosswire-fuzz seeds TARGET FOLDER\n"
                 "       crosswire-fuzz dictionary\n");
    return 2;
}

// Null for an unknown name, once the message is out; main turns that into exit code 2.
const FuzzTarget* Target(const std::string& name) {
    const FuzzTarget* t = crosswire_fuzz::FindTarget(name);
    if (!t) std::fprintf(stderr, "crosswire-fuzz: no target '%s' (see: crosswire-fuzz list)\n", name.c_str());
    return t;
}

// The source content folder, where seeds and words come from.
fs::path Content() {
    // With several roots only the first is used.
    const std::vector<fs::path> roots = engine::ContentPath::DefaultRoots();
    if (roots.empty()) throw engine::Error("no content folder (set CROSSWIRE_CONTENT)");
    return roots.front();
}

// Gathers the files of all places before running any, so a mistyped place ends the command with 2
// and no input run. Folders are read one level deep. The closing summary is reached only if every
// RunInput call returned.
int Replay(const FuzzTarget& target, const std::vector<std::string>& places) {
    std::vector<fs::path> files;
    for (const std::string& place : places) {
        std::error_code ec;
        // With the error code a missing place gives false instead of throwing, and so reaches the
        // message below.
        if (fs::is_directory(place, ec)) {
            for (const auto& entry : fs::directory_iterator(place))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else if (fs::is_regular_file(place, ec)) {
            files.emplace_back(place);
        } else {
            std::fprintf(stderr, "crosswire-fuzz: no input at %s\n", place.c_str());
            return 2;
        }
    }
    // Directory order is unspecified; sorting makes repeated runs take the inputs in the same
    // order. A file named twice stays in the list twice.
    std::sort(files.begin(), files.end());
    size_t loaded = 0;
    for (const fs::path& file : files) {
        const std::string bytes = crosswire_fuzz::ReadWhole(file);
        // Printed before the run, so a crash shows which input it was.
        std::printf("%s: %s ", std::string(target.name).c_str(), file.filename().c_str());
        // The line has no newline yet and may still sit in the buffer, where a crash would lose
        // it.
        std::fflush(stdout);
        const auto outcome =
            crosswire_fuzz::RunInput(target, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        // Adds 1 or 0. Whatever is not Loaded counts as refused: 10 files with 7 loaded report 3
        // refused.
        loaded += outcome == crosswire_fuzz::Outcome::Loaded;
        std::printf("%s\n", outcome == crosswire_fuzz::Outcome::Loaded ? "loaded" : "refused");
    }
    std::printf("%s: %zu inputs replayed, %zu loaded, %zu refused, no finding\n", std::string(target.name).c_str(), files.size(),
                loaded, files.size() - loaded);
    return 0;
}

int Seeds(const FuzzTarget& target, const fs::path& folder) {
    fs::create_directories(folder);
    size_t n = 0;
    // Each seed becomes one file: "empty.json" is written as "seed-empty.json", replacing an
    // earlier one of that name. The stream is a temporary, so the file is closed before the next
    // seed arrives.
    target.seeds(Content(), [&](const std::string& name, std::string_view bytes) {
        std::ofstream(folder / ("seed-" + name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ++n;
    });
    std::printf("%s: %zu seeds in %s\n", std::string(target.name).c_str(), n, folder.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Leaves out the program's own name, so args[0] is the command.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    try {
        const std::string& command = args[0];
        if (command == "list" && args.size() == 1) {
            for (const FuzzTarget& t : crosswire_fuzz::Targets()) std::printf("%s\n", std::string(t.name).c_str());
            return 0;
        }
        if (command == "dictionary" && args.size() == 1) {
            // A line starting with # is a comment in a libFuzzer dictionary, so the output can be
            // used as it is.
            std::printf("# The registered names and the content's words (crosswire-fuzz dictionary).\n");
            for (const std::string& word : crosswire_fuzz::DictionaryWords(Content()))
                std::printf("%s\n", crosswire_fuzz::DictionaryLine(word).c_str());
            return 0;
        }
        if (command == "replay" && args.size() >= 3) {
            const FuzzTarget* t = Target(args[1]);
            return t ? Replay(*t, {args.begin() + 2, args.end()}) : 2;
        }
        if (command == "seeds" && args.size() == 3) {
            const FuzzTarget* t = Target(args[1]);
            return t ? Seeds(*t, args[2]) : 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "crosswire-fuzz: %s\n", e.what());
        return 1;
    }
    // An unknown command, or a known one with the wrong number of arguments such as "seeds"
    // without a folder, matches no branch and ends here.
    return Usage();
}
