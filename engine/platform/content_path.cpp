/*
 * Turns logical content names into files under a list of content folders, and works out which
 * folders those are. Find passes the name through Check, tries the roots in order with each
 * extension, and has Inside confirm that a hit does not lead out through a link. The folders come
 * from ThisProgram, which gathers environment, executable and compiled-in paths; CandidatesFor
 * orders them and RootsFor keeps those that exist. A refused name throws, while a file that is not
 * found gives an empty result.
 */
#include "engine/platform/content_path.h"

#include "engine/core/error.h"
#include "engine/core/printable.h"

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Refuse(std::string_view logical, std::string_view why) {
    throw Error(fmt::format("content path \"{}\" refused: {}", Printable(logical), why));
}

// Reads the kernel's link to the running program. Where that fails the result is empty, and
// CandidatesFor then leaves out the folders found relative to the executable.
std::filesystem::path ExecutableDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path();
}

std::filesystem::path FromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return {};
    return value;
}

}  // namespace

std::filesystem::path ContentPath::Check(std::string_view logical) {
    if (logical.empty()) Refuse(logical, "it is empty");
    if (logical.find('\0') != std::string_view::npos) Refuse(logical, "it contains a NUL character");
    if (logical.find('\\') != std::string_view::npos) Refuse(logical, "it contains a backslash");
    if (logical.front() == '/') Refuse(logical, "it is absolute");

    std::filesystem::path relative;
    std::size_t start = 0;
    // The bound is <= so that a trailing slash is seen: for "a/" start becomes 2, the size, and
    // the empty last piece is refused. For "a" start becomes 2, past the size 1, and the loop
    // ends.
    while (start <= logical.size()) {
        std::size_t end = logical.find('/', start);
        if (end == std::string_view::npos) end = logical.size();
        std::string_view piece = logical.substr(start, end - start);
        if (piece.empty()) Refuse(logical, "it has an empty piece");
        if (piece == "..") Refuse(logical, "it leaves its folder with \"..\"");
        if (piece != ".") relative /= std::filesystem::path(piece);
        start = end + 1;
    }
    // Reached by names such as "." or "./.", whose pieces are all dropped above.
    if (relative.empty()) Refuse(logical, "it names no file");
    return relative;
}

std::optional<std::filesystem::path> ContentPath::Find(std::string_view logical,
                                                       std::span<const std::filesystem::path> roots,
                                                       std::span<const std::string_view> extensions) {
    const std::string relative = Check(logical).native();
    std::string name;
    // Roots are the outer loop, so a match with any extension in an earlier root beats every match
    // in a later one.
    for (const std::filesystem::path& root : roots) {
        for (std::string_view extension : extensions) {
            name.assign(relative).append(extension);
            std::filesystem::path candidate = root / name;
            std::error_code ec;
            // An error while looking, such as a missing root, counts as no file and the search
            // goes on.
            if (!std::filesystem::is_regular_file(candidate, ec)) continue;
            // The name itself cannot leave the root; a link inside the root still could.
            if (!Inside(candidate, root)) Refuse(logical, "a link leads outside its content folder");
            return candidate;
        }
    }
    return std::nullopt;
}

bool ContentPath::Inside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::error_code ec;
    // canonical resolves links and needs the path to exist, so a missing file or folder gives
    // false.
    const std::filesystem::path real = std::filesystem::canonical(file, ec);
    if (ec) return false;
    const std::filesystem::path base = std::filesystem::canonical(folder, ec);
    if (ec) return false;
    // Component by component, so "/content-old/x" is not taken for a file of "/content".
    auto f = real.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++f)
        if (f == real.end() || *f != *b) return false;
    // At least one component must be left over: a folder is not inside itself.
    return f != real.end();
}

std::span<const std::string_view> ContentPath::KnownExtensions() {
    // Static, because the returned span only points at the array. Used in this order, the empty
    // entry tries the name as written after all the others.
    static constexpr std::array<std::string_view, 7> kExtensions = {".json", ".xml", ".wav", ".png",
                                                                    ".ttf",  ".txt", ""};
    return kExtensions;
}

namespace {

// Every folder the places give, in order, whether it exists or not.
std::vector<std::filesystem::path> CandidatesFor(const ContentPath::Places& places) {
    std::vector<std::filesystem::path> candidates;
    const fs::path& exeDir = places.executableDir;
    // An installed layout beside the program (its share/crosswire, content or not) makes it an
    // install, even one staged inside a build tree.
    std::error_code ec;
    // Only the parent of the content folder has to exist, so an install whose content is missing
    // is still not taken for a build-tree run.
    const bool installed = !exeDir.empty() && !places.installedContent.empty() &&
                           std::filesystem::is_directory((exeDir / places.installedContent).parent_path(), ec);
    const bool inBuildTree =
        !installed && !places.buildTree.empty() && !exeDir.empty() && ContentPath::Inside(exeDir, places.buildTree);
    // An override wins; the source folder counts only for a program inside the build tree.
    // Otherwise an empty path goes in and is erased below.
    candidates.push_back(!places.sourceOverride.empty() ? places.sourceOverride
                         : inBuildTree                 ? places.sourceContent
                                                       : fs::path());
    candidates.push_back(!places.buildOverride.empty() ? places.buildOverride
                         : inBuildTree                ? places.buildContent
                                                      : fs::path());
    if (installed)
        candidates.push_back((exeDir / places.installedContent).lexically_normal());
    if (!exeDir.empty()) candidates.push_back(exeDir / "content");
    std::erase_if(candidates, [](const std::filesystem::path& p) { return p.empty(); });
    return candidates;
}

ContentPath::Places ThisProgram() {
    ContentPath::Places places;
    places.sourceOverride = FromEnv("CROSSWIRE_CONTENT");
    places.buildOverride = FromEnv("CROSSWIRE_BUILD_CONTENT");
    places.executableDir = ExecutableDir();
#ifdef CROSSWIRE_BUILD_TREE_DIR
    places.buildTree = CROSSWIRE_BUILD_TREE_DIR;
    places.sourceContent = CROSSWIRE_SOURCE_CONTENT_DIR;
    places.buildContent = CROSSWIRE_BUILD_CONTENT_DIR;
#elif defined(CROSSWIRE_SOURCE_CONTENT_DIR)
    // A build with no build tree to run inside (the browser's packed file system) always reads
    // its compiled-in folders, unless the environment names others.
    if (places.sourceOverride.empty()) places.sourceOverride = CROSSWIRE_SOURCE_CONTENT_DIR;
    // buildTree stays empty in this branch, so CandidatesFor would ignore sourceContent and
    // buildContent; filling the overrides is what makes these folders count.
    if (places.buildOverride.empty()) places.buildOverride = CROSSWIRE_BUILD_CONTENT_DIR;
#endif
#ifdef CROSSWIRE_INSTALLED_CONTENT_DIR
    places.installedContent = CROSSWIRE_INSTALLED_CONTENT_DIR;
#endif
    return places;
}

}  // namespace

std::vector<std::filesystem::path> ContentPath::RootsFor(const Places& places) {
    std::vector<std::filesystem::path> roots;
    for (std::filesystem::path& candidate : CandidatesFor(places)) {
        std::error_code ec;
        if (!std::filesystem::is_directory(candidate, ec)) continue;
        // The first of two equal paths keeps its place. Links are not resolved here, so two
        // different paths to one folder both stay.
        if (std::find(roots.begin(), roots.end(), candidate) != roots.end()) continue;
        roots.push_back(std::move(candidate));
    }
    return roots;
}

std::vector<std::filesystem::path> ContentPath::DefaultRoots() { return RootsFor(ThisProgram()); }

std::vector<std::filesystem::path> ContentPath::CandidateRoots() { return CandidatesFor(ThisProgram()); }

}  // namespace engine
