#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

// Logical content paths ("Settings", "Languages/ru") and where they live on disk. A logical path
// is relative, '/'-separated and confined to the content roots: it can never name a file
// outside them, whatever a data file or a stored setting contains.
class ContentPath {
public:
    // Returns the path relative to a content root, or throws engine::Error saying what is wrong:
    // empty, absolute, a ".." piece, an empty piece ("a//b", "a/"), a backslash or a NUL.
    // "." pieces ("./Settings") are harmless and dropped.
    static std::filesystem::path Check(std::string_view logical);

    // The first regular file named `logical` plus one of `extensions`, trying every extension
    // in one root before going on to the next root; nullopt when there is none. Throws like Check,
    // and when the file found is a link (or lies below one) that leads outside its root; links
    // that stay inside the root work.
    [[nodiscard]] static std::optional<std::filesystem::path> Find(
        std::string_view logical, std::span<const std::filesystem::path> roots,
        std::span<const std::string_view> extensions = KnownExtensions());

    // True when the file, with every link on its way resolved, is inside the folder (whose
    // links are resolved too). A file that does not exist is not inside anything.
    [[nodiscard]] static bool Inside(const std::filesystem::path& file, const std::filesystem::path& folder);

    // The extensions assets are shipped with, in the order Find tries them; "" is the bare name.
    [[nodiscard]] static std::span<const std::string_view> KnownExtensions();

    // What a program knows about where it runs, for RootsFor.
    struct Places {
        // CROSSWIRE_CONTENT and CROSSWIRE_BUILD_CONTENT; empty when unset.
        std::filesystem::path sourceOverride, buildOverride;
        // The folder of the running executable (empty where the system does not say).
        std::filesystem::path executableDir;
        // The build tree the program was compiled in, and its checkout's content/ and the build's
        // generated content/ (all empty in a build made only to be installed).
        std::filesystem::path buildTree, sourceContent, buildContent;
        // The installed content, relative to the installed executable's folder
        // ("../share/crosswire/content").
        std::filesystem::path installedContent;
    };

    // The content roots, first to last: the overrides; then, for an installed program (one with
    // the installed data folder, share/crosswire, beside it), the installed content and never a
    // folder of the build machine, so an install missing its content cannot play from a checkout;
    // for a program running inside the build tree it was compiled in, the checkout's content and
    // the build's generated content; then content/ beside the executable. Folders that do not
    // exist are left out.
    [[nodiscard]] static std::vector<std::filesystem::path> RootsFor(const Places& places);

    // RootsFor this program, with the environment's overrides.
    [[nodiscard]] static std::vector<std::filesystem::path> DefaultRoots();
    // Every folder DefaultRoots looks at, in order, whether it exists or not (for a message
    // saying where content was looked for).
    [[nodiscard]] static std::vector<std::filesystem::path> CandidateRoots();
};

}  // namespace engine
