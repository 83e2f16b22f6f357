/*
 * Turns a font weight into the path of a DejaVu Sans file on disk. On desktop LocateFont takes
 * fontconfig's answer first and a fixed path second, and throws when neither names a regular file.
 * In the browser build a single packed path is checked instead. An empty string is how the
 * fontconfig lookup reports failure, so it simply falls through to the next candidate.
 */
#include "engine/text/font_locator.h"

#include "engine/core/error.h"
#include "engine/core/log.h"

#if !defined(__EMSCRIPTEN__)
#include <fontconfig/fontconfig.h>
#endif

#include <filesystem>
#include <string_view>
#include <system_error>

namespace engine {

namespace {

constexpr std::string_view kFamily = "DejaVu Sans";
[[maybe_unused]] constexpr std::string_view kPackage = "fonts-dejavu-core";

// The error_code overload makes a missing or inaccessible path return false instead of throwing,
// so LocateFont can go on to its next candidate.
bool IsReadableFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

#if !defined(__EMSCRIPTEN__)
// Fontconfig always answers with its best match, which may be another family when DejaVu is not
// installed, so the family and weight of the answer are checked before the file is trusted.
std::string MatchWithFontconfig(FontWeight weight) {
    // This configuration belongs to the function, so every path past the null check has to reach
    // the destroy calls at the end.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return {};

    std::string result;
    FcPattern* pattern = FcPatternCreate();
    // A string_view need not end in a zero byte, which fontconfig's C strings require.
    const std::string family(kFamily);
    const int wantedWeight = weight == FontWeight::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, wantedWeight);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // FcFontMatch expects both substitutions to have been applied to the pattern beforehand.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult matchResult = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &matchResult);
    if (match != nullptr && matchResult == FcResultMatch) {
        // Both strings stay owned by match, so the path is copied into result before match is
        // destroyed.
        FcChar8* matchedFamily = nullptr;
        FcChar8* file = nullptr;
        int matchedWeight = 0;
        const bool hasFields =
            FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight) == FcResultMatch;
        // If only the regular face is installed, a bold request can be answered with
        // FC_WEIGHT_REGULAR; the comparison fails and result stays empty.
        if (hasFields && family == reinterpret_cast<const char*>(matchedFamily) &&
            matchedWeight == wantedWeight) {
            result = reinterpret_cast<const char*>(file);
        }
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return result;
}

#endif

}  // namespace

#if defined(__EMSCRIPTEN__)
// In the browser the fonts are packed with the content, in a folder of their own.
std::string LocateFont(FontWeight weight) {
    const bool bold = weight == FontWeight::Bold;
    const std::string path = bold ? "/fonts/DejaVuSans-Bold.ttf" : "/fonts/DejaVuSans.ttf";
    if (IsReadableFile(path)) return path;
    throw Error(fmt::format("font {}{} is missing from the packed content ({})", kFamily, bold ? " Bold" : "", path));
}
#else
std::string LocateFont(FontWeight weight) {
    const bool bold = weight == FontWeight::Bold;
    std::string path = MatchWithFontconfig(weight);
    if (IsReadableFile(path)) return path;

    path = bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (IsReadableFile(path)) {
        Log::Warning("fontconfig does not know {}{}; using {}", kFamily, bold ? " Bold" : "", path);
        return path;
    }
    throw Error(fmt::format("font {}{} not found; install the Debian package {}", kFamily,
                            bold ? " Bold" : "", kPackage));
}

#endif

// Each face is located separately, and a throw for either one means no FontPaths is returned.
FontPaths LocateGameFonts() {
    return FontPaths{LocateFont(FontWeight::Regular), LocateFont(FontWeight::Bold)};
}

}  // namespace engine
