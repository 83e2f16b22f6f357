/*
 * Works out the user's language from locale names, checks and opens web links, and keeps the
 * program's version, quit and headless settings. A locale is cut to its language code, which is
 * looked up in a table built from the language list and then in one of extra codes; for Chinese
 * the rest of the name is read too. A link goes through CheckURL, which throws or returns an
 * encoded copy, and then to a set opener, the log in a headless run, or the desktop. The settings
 * share one static object, in which only the two flags are atomic.
 */
#include "engine/platform/application.h"

#include "engine/core/error.h"
#include "engine/core/log.h"

#include <fmt/format.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#if !defined(__EMSCRIPTEN__)
extern char** environ;
#endif

namespace engine {
namespace {

struct NamedLanguage {
    std::string_view name;
    std::string_view code;
};

#define CROSSWIRE_NAMED_LANGUAGE(name, code) NamedLanguage{#name, code},
// Index i holds the language whose enum value is i, because the same macro list builds both and
// Unknown comes last in each. The casts between index and enum rely on this.
constexpr std::array kLanguages = {CROSSWIRE_SYSTEM_LANGUAGES(CROSSWIRE_NAMED_LANGUAGE) NamedLanguage{"Unknown", ""}};
#undef CROSSWIRE_NAMED_LANGUAGE
static_assert(static_cast<std::size_t>(SystemLanguage::Unknown) + 1 == kLanguages.size());

struct IsoLanguage {
    std::string_view code;
    SystemLanguage language;
};

// Codes a locale may give beside the list's own: the retired codes (iw, in) and those of languages
// the list folds together (Norwegian Bokmål and Nynorsk; Serbian, Croatian and Bosnian).
constexpr IsoLanguage kOtherCodes[] = {
    {"iw", SystemLanguage::Hebrew},        {"in", SystemLanguage::Indonesian},    {"nb", SystemLanguage::Norwegian},
    {"nn", SystemLanguage::Norwegian},     {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian},
    {"sh", SystemLanguage::SerboCroatian},
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// The language of a code, from the list and then the other codes; Unknown for none.
SystemLanguage LanguageOfCode(std::string_view code) {
    // Unknown and the written forms of Chinese have an empty code, so an empty input would match
    // one of them in the loop below.
    if (code.empty()) return SystemLanguage::Unknown;
    for (std::size_t i = 0; i < kLanguages.size(); ++i)
        if (EqualsIgnoreCase(code, kLanguages[i].code)) return static_cast<SystemLanguage>(i);
    for (const IsoLanguage& entry : kOtherCodes)
        if (EqualsIgnoreCase(code, entry.code)) return entry.language;
    return SystemLanguage::Unknown;
}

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
    // Pieces are tried from left to right and the first known one decides: "Hans-HK" gives
    // simplified at "Hans" before "HK" is looked at. With no known piece the plain Chinese value
    // stays.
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
        start = end + 1;
    }
    return SystemLanguage::Chinese;
}

// RFC 3986 unreserved and reserved characters, and '%' of an escape already made.
bool AllowedInUrl(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the terminating zero of its string, so a zero byte needs its own test.
    return std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr && c != '\0';
}

#if defined(__EMSCRIPTEN__)
// In the browser a link opens in a new tab (the page's own window stays on the game).
void StartDesktopOpener(const std::string& url) {
    // clang-format off
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    // clang-format on
}
#else
void StartDesktopOpener(const std::string& url) {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The opener starts with a clean signal state and its own session, so neither our blocked
    // signals nor a Ctrl-C in the game's terminal reach the browser it starts.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    // An ignored signal stays ignored across exec, so clearing the mask is not enough; these three
    // go back to their default action.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // The mask and the default set are applied only when their flags are set here.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    const int result = posix_spawnp(&pid, program, nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    // posix_spawnp returns the error number itself, so the message is made from result and not
    // from errno.
    if (result != 0) {
        Log::Error("Could not open {}: starting {} failed: {}", url, program, std::strerror(result));
        return;
    }
    // Reaped on the side: an opener may wait for the browser it starts.
    std::thread([pid] {
        int status = 0;
        // Waiting collects the exit status, so no zombie stays behind; a wait interrupted by a
        // signal is started again.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}
#endif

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
    // A value outside the enum, such as one cast from stored data, reads as Unknown instead of
    // running past the table.
    return index < kLanguages.size() ? kLanguages[index].name : kLanguages.back().name;
}

std::optional<SystemLanguage> LanguageNamed(std::string_view name) {
    for (std::size_t i = 0; i < kLanguages.size(); ++i)
        if (kLanguages[i].name == name) return static_cast<SystemLanguage>(i);
    return std::nullopt;
}

std::string_view IsoCode(SystemLanguage language) {
    const auto index = static_cast<std::size_t>(language);
    return index < kLanguages.size() ? kLanguages[index].code : std::string_view{};
}

const std::string& Application::version() { return State().version; }

void Application::SetVersion(std::string version) { State().version = std::move(version); }

SystemLanguage Application::LanguageFromLocale(std::string_view locale) {
    const std::size_t end = locale.find_first_of("_-.@");
    const std::string_view code = locale.substr(0, end);
    const SystemLanguage language = LanguageOfCode(code);
    if (language != SystemLanguage::Chinese || end == std::string_view::npos) return language;
    // For "zh_TW.UTF-8" the code ends at 2 and the dot is at 5, so 5 - 2 - 1 = 2 characters, "TW",
    // are passed on. With no dot or @ after the code the count is huge and substr stops at the end
    // of the text.
    return ChineseForm(locale.substr(end + 1, locale.find_first_of(".@", end) - end - 1));
}

SystemLanguage Application::DeviceLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable with a value decides alone: LC_ALL=C gives Unknown even when LANG
        // names a language.
        if (value != nullptr && *value != '\0') return LanguageFromLocale(value);
    }
    return SystemLanguage::Unknown;
}

std::string Application::CheckURL(std::string_view url) {
    // Always throws; the string return type only lets the checks below end with a return of it.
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
            // Works byte by byte, so a two-byte UTF-8 character C3 A9 becomes "%C3%A9". A '%'
            // already in the link is kept, so existing escapes are not encoded twice.
            out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

void Application::OpenURL(std::string_view url) {
    // Checked before any branch, so a set opener and the log also get only the encoded link; a
    // refused one throws here.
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

// Only raises a flag, which stays up until ClearQuit.
void Application::Quit() { State().quit = true; }

bool Application::quitRequested() { return State().quit; }

void Application::ClearQuit() { State().quit = false; }

bool Application::isHeadless() { return State().headless; }

void Application::set_isHeadless(bool headless) { State().headless = headless; }

}  // namespace engine
