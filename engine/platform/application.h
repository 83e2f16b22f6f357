#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/system_languages.h"

namespace engine {

// The languages a device can report, in this order (the values are stable: data may store them).
enum class SystemLanguage { CROSSWIRE_SYSTEM_LANGUAGES(CROSSWIRE_SYSTEM_LANGUAGE_MEMBER) Unknown };

// The member's name exactly as written in the list ("SerboCroatian", "Unknown").
[[nodiscard]] std::string_view ToString(SystemLanguage language);
// The language of that exact, case-sensitive name, or nothing.
[[nodiscard]] std::optional<SystemLanguage> LanguageNamed(std::string_view name);
// The language's ISO 639-1 code from the list; "" for Unknown and the written forms of Chinese.
[[nodiscard]] std::string_view IsoCode(SystemLanguage language);

// What the running program knows about itself and the desktop it runs on.
class Application {
public:
    // The game's version text; the app sets it from the build at start-up.
    [[nodiscard]] static const std::string& version();
    static void SetVersion(std::string version);

    // The user's language from the locale: LC_ALL, else LC_MESSAGES, else LANG, the first that
    // is set and not empty. "C", "POSIX", no locale and unlisted languages give Unknown.
    [[nodiscard]] static SystemLanguage DeviceLanguage();
    // The language of one locale name such as "ru_RU.UTF-8", "tr", "zh_TW" or "sr_RS@latin".
    [[nodiscard]] static SystemLanguage LanguageFromLocale(std::string_view locale);

    // Opens a web link in the desktop's browser. Only http and https links with a host and no
    // whitespace or control characters are accepted; anything else throws engine::Error and
    // nothing is launched. Characters a link may not hold as they are (quotes, backquote, '<',
    // non-ASCII bytes ...) are percent-encoded first, as a browser would. The desktop opener
    // (xdg-open) is started directly, the link as its one argument, never through a shell, and
    // is not waited for; if it cannot be started, that is logged as an error. Headless runs
    // only log the link, unless an opener was set with SetUrlOpener.
    static void OpenURL(std::string_view url);
    // The link OpenURL would pass on, or engine::Error saying why it is refused.
    [[nodiscard]] static std::string CheckURL(std::string_view url);

    using UrlOpener = std::function<void(const std::string& url)>;
    // Replaces what OpenURL runs with a checked link (tests record it); empty restores xdg-open.
    static void SetUrlOpener(UrlOpener opener);

    // Asks the frame loop to end the run after the current frame.
    static void Quit();
    [[nodiscard]] static bool quitRequested();
    // The frame loop clears the request when it starts a run.
    static void ClearQuit();

    // True for runs without window or sound.
    [[nodiscard]] static bool isHeadless();
    static void set_isHeadless(bool headless);
};

}  // namespace engine
