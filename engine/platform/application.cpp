/*
 * Answers questions about the running program and its desktop, and opens web links. Locale names
 * are cut at their first separator and looked up in a table of language codes, with a second look
 * at the remainder for Chinese. A link goes through CheckURL, which refuses or encodes it, and
 * then to a custom opener, the log or a spawned xdg-open, in that order of preference. Version,
 * opener and the quit and headless flags live in one process-wide state.
 */
#include "engine/platform/application.h"

#include "engine/core/error.h"
#include "engine/core/log.h"

#include <fmt/format.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

// Handed to posix_spawnp so that the opener inherits the game's environment, which it needs to
// find the desktop session.
extern char** environ;

namespace engine {
namespace {

// Indexed by the enum's value, so the order here must match SystemLanguage. Unknown stays last
// because ToString uses the last entry as its fallback.
constexpr std::array<std::string_view, 44> kLanguageNames = {
    "Afrikaans", "Arabic",     "Basque",    "Belarusian", "Bulgarian",  "Catalan",           "Chinese",
    "Czech",     "Danish",     "Dutch",     "English",    "Estonian",   "Faroese",           "Finnish",
    "French",    "German",     "Greek",     "Hebrew",     "Hungarian",  "Icelandic",         "Indonesian",
    "Italian",   "Japanese",   "Korean",    "Latvian",    "Lithuanian", "Norwegian",         "Polish",
    "Portuguese", "Romanian",  "Russian",   "SerboCroatian", "Slovak",  "Slovenian",         "Spanish",
    "Swedish",   "Thai",       "Turkish",   "Ukrainian",  "Vietnamese", "ChineseSimplified", "ChineseTraditional",
    "Hindi",     "Unknown",
};
// Catches a language added to the enum but not counted here; it compares counts only, so two
// swapped names would still compile.
static_assert(static_cast<std::size_t>(SystemLanguage::Unknown) + 1 == kLanguageNames.size());

struct IsoLanguage {
    std::string_view code;
    SystemLanguage language;
};

// ISO 639-1 codes, plus the retired codes (iw, in) and the codes of languages the list folds
// together (Norwegian Bokmål and Nynorsk; Serbian, Croatian and Bosnian).
constexpr IsoLanguage kIsoLanguages[] = {
    {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
    {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
    {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"zh", SystemLanguage::Chinese},       {"cs", SystemLanguage::Czech},
    {"da", SystemLanguage::Danish},        {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English},       {"et", SystemLanguage::Estonian},
    {"fo", SystemLanguage::Faroese},       {"fi", SystemLanguage::Finnish},
    {"fr", SystemLanguage::French},        {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek},         {"he", SystemLanguage::Hebrew},
    {"iw", SystemLanguage::Hebrew},        {"hu", SystemLanguage::Hungarian},
    {"is", SystemLanguage::Icelandic},     {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian},    {"it", SystemLanguage::Italian},
    {"ja", SystemLanguage::Japanese},      {"ko", SystemLanguage::Korean},
    {"lv", SystemLanguage::Latvian},       {"lt", SystemLanguage::Lithuanian},
    {"no", SystemLanguage::Norwegian},     {"nb", SystemLanguage::Norwegian},
    {"nn", SystemLanguage::Norwegian},     {"pl", SystemLanguage::Polish},
    {"pt", SystemLanguage::Portuguese},    {"ro", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian},       {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian},
    {"sh", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
    {"sl", SystemLanguage::Slovenian},     {"es", SystemLanguage::Spanish},
    {"sv", SystemLanguage::Swedish},       {"th", SystemLanguage::Thai},
    {"tr", SystemLanguage::Turkish},       {"uk", SystemLanguage::Ukrainian},
    {"vi", SystemLanguage::Vietnamese},    {"hi", SystemLanguage::Hindi},
};

// Folds ASCII letters only and does not depend on the process locale, unlike tolower.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Chinese has the two written forms; a locale says which by its region or script.
SystemLanguage ChineseForm(std::string_view rest) {
    // Tries the pieces from left to right and stops at the first that names a form. A script
    // written before the region therefore decides: "Hans_HK" is simplified, although "HK" alone
    // means traditional.
    std::size_t start = 0;
    while (start < rest.size()) {
        std::size_t end = rest.find_first_of("_-", start);
        if (end == std::string_view::npos) end = rest.size();
        const std::string_view piece = rest.substr(start, end - start);
        for (std::string_view traditional : {"tw", "hk", "mo", "hant"}) {
            if (EqualsIgnoreCase(piece, traditional)) return SystemLanguage::ChineseTraditional;
        }
        for (std::string_view simplified : {"cn", "sg", "hans"}) {
            if (EqualsIgnoreCase(piece, simplified)) return SystemLanguage::ChineseSimplified;
        }
        // Steps over the separator. After the last piece, start is past the end and the loop
        // stops.
        start = end + 1;
    }
    return SystemLanguage::Chinese;
}

// RFC 3986 unreserved and reserved characters, and '%' of an escape already made.
bool AllowedInUrl(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // strchr also matches the string's terminating NUL, so a zero byte has to be ruled out
    // separately.
    return std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr && c != '\0';
}

void StartDesktopOpener(const std::string& url) {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The opener starts with a clean signal state and its own session, so neither our blocked
    // signals nor a Ctrl-C in the game's terminal reach the browser it starts.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    // Signals ignored by a parent stay ignored across exec, so these are put back to their default
    // action for the opener.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // The mask and default sets above have no effect unless their flags are set here.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    // argv takes pointers to non-const characters, hence the writable array and the copy of the
    // link.
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    // The program is searched for in PATH. The error number is the return value, not errno, which
    // is why strerror gets result below.
    const int result = posix_spawnp(&pid, program, nullptr, &attr, argv, environ);
    // Released before the result is examined, so both outcomes free the attributes.
    posix_spawnattr_destroy(&attr);
    if (result != 0) {
        Log::Error("Could not open {}: starting {} failed: {}", url, program, std::strerror(result));
        return;
    }
    // Reaped on the side: an opener may wait for the browser it starts.
    std::thread([pid] {
        int status = 0;
        // A signal may interrupt the wait before the child has ended; that case alone is retried.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// The two flags are atomic, so they can be set and read from different threads. The version and
// opener have no such protection.
struct ApplicationState {
    std::string version;
    Application::UrlOpener opener;
    std::atomic<bool> quit{false};
    std::atomic<bool> headless{false};
};

ApplicationState& State() {
    static ApplicationState state;
    return state;
}

}  // namespace

std::string_view ToString(SystemLanguage language) {
    const auto index = static_cast<std::size_t>(language);
    // A value outside the enum, such as one read from data, gives "Unknown"; a negative one turns
    // into a huge index and takes the same path.
    return index < kLanguageNames.size() ? kLanguageNames[index] : kLanguageNames.back();
}

const std::string& Application::version() { return State().version; }

void Application::SetVersion(std::string version) { State().version = std::move(version); }

SystemLanguage Application::LanguageFromLocale(std::string_view locale) {
    // With no separator end is npos, and substr then takes the whole name as the code.
    const std::size_t end = locale.find_first_of("_-.@");
    const std::string_view code = locale.substr(0, end);
    for (const IsoLanguage& entry : kIsoLanguages) {
        if (!EqualsIgnoreCase(code, entry.code)) continue;
        if (entry.language != SystemLanguage::Chinese || end == std::string_view::npos) return entry.language;
        // For "zh_TW.UTF-8" end is 2 and the dot is at 5, so 5 - 2 - 1 = 2 characters are taken:
        // "TW", the traditional form. For "zh_TW" the search gives npos, and substr cuts the
        // oversized length to what is left.
        return ChineseForm(locale.substr(end + 1, locale.find_first_of(".@", end) - end - 1));
    }
    return SystemLanguage::Unknown;
}

SystemLanguage Application::DeviceLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable with a value settles the answer even if its language is not listed:
        // LC_ALL=C with LANG=fr_FR gives Unknown.
        if (value != nullptr && *value != '\0') return LanguageFromLocale(value);
    }
    return SystemLanguage::Unknown;
}

std::string Application::CheckURL(std::string_view url) {
    // This lambda never returns normally; its string return type lets the checks below write
    // "return refuse(...)".
    auto refuse = [&](std::string_view why) -> std::string {
        // Control characters are shown escaped, so the message cannot forge log lines.
        std::string shown;
        for (unsigned char c : url) {
            if (c < 0x20 || c == 0x7f) {
                shown += fmt::format("\\x{:02x}", c);
            } else {
                shown += static_cast<char>(c);
            }
        }
        throw Error(fmt::format("refusing to open link \"{}\": {}", shown, why));
    };
    std::size_t hostStart = 0;
    if (StartsWithIgnoreCase(url, "http://")) {
        hostStart = 7;
    } else if (StartsWithIgnoreCase(url, "https://")) {
        hostStart = 8;
    } else {
        return refuse("only http and https links are opened");
    }
    // Runs before the encoding step, so a space is refused and not turned into %20.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return refuse("it contains whitespace or a control character");
    }
    const std::size_t hostEnd = url.find_first_of("/?#", hostStart);
    if (hostEnd == hostStart || hostStart == url.size()) return refuse("it has no host");

    std::string out;
    out.reserve(url.size());
    for (unsigned char c : url) {
        if (AllowedInUrl(c)) {
            out += static_cast<char>(c);
        } else {
            // Each byte is encoded by itself: a UTF-8 "é", bytes C3 A9, becomes "%C3%A9". A '%'
            // already in the link counts as allowed, so "%20" is not encoded twice.
            out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

void Application::OpenURL(std::string_view url) {
    // Checked before a destination is chosen, so custom openers and the headless log also receive
    // the encoded link, and a refused one throws before either runs.
    const std::string link = CheckURL(url);
    ApplicationState& state = State();
    if (state.opener) {
        state.opener(link);
    } else if (state.headless) {
        Log::Info("Headless run: not opening {}", link);
    } else {
        StartDesktopOpener(link);
    }
}

void Application::SetUrlOpener(UrlOpener opener) { State().opener = std::move(opener); }

// Only raises a flag; ending the run is up to code that polls quitRequested.
void Application::Quit() { State().quit = true; }

bool Application::quitRequested() { return State().quit; }

void Application::ClearQuit() { State().quit = false; }

bool Application::isHeadless() { return State().headless; }

void Application::set_isHeadless(bool headless) { State().headless = headless; }

}  // namespace engine
