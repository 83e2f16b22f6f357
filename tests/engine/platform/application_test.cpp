/*
 * Checks how a locale becomes a language, how the application's flags switch, and which links
 * OpenURL hands on and in what form. Application keeps its state in static members, so the
 * fixtures set the opener and the headless flag themselves instead of relying on what an earlier
 * test left. One fixture catches links in a vector through an opener callback; the other clears
 * that callback and lets OpenURL start a script named xdg-open, which writes its arguments to a
 * file that the test then reads.
 */
#include "engine/platform/application.h"

#include "engine/core/error.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// The numbers pin the order of the enumeration as well as the names: a language inserted before
// Vietnamese would move it off 39 and fail here.
TEST(SystemLanguageTest, NamesFollowTheEnumeration) {
    EXPECT_EQ(ToString(SystemLanguage::Afrikaans), "Afrikaans");
    EXPECT_EQ(ToString(SystemLanguage::SerboCroatian), "SerboCroatian");
    EXPECT_EQ(ToString(SystemLanguage::Vietnamese), "Vietnamese");
    EXPECT_EQ(static_cast<int>(SystemLanguage::Vietnamese), 39);
    EXPECT_EQ(ToString(SystemLanguage::ChineseSimplified), "ChineseSimplified");
    EXPECT_EQ(static_cast<int>(SystemLanguage::ChineseTraditional), 41);
    EXPECT_EQ(ToString(SystemLanguage::Hindi), "Hindi");
    EXPECT_EQ(static_cast<int>(SystemLanguage::Unknown), 43);
    EXPECT_EQ(ToString(SystemLanguage::Unknown), "Unknown");
}

// The part before '_', '-', '.' or '@' has to match a known code as a whole, in any letter case:
// "EN_us" is English, but "fil_PH", "english" and "r" stay Unknown. Chinese also depends on what
// follows, so "zh_CN" is simplified, "zh_TW" traditional and a bare "zh" plain Chinese. Several
// codes may share one language, as "nb" and "nn" do.
TEST(SystemLanguageTest, LocaleNamesMapToLanguages) {
    const std::pair<const char*, SystemLanguage> cases[] = {
        {"ru_RU.UTF-8", SystemLanguage::Russian},
        {"tr", SystemLanguage::Turkish},
        {"tr_TR.UTF-8", SystemLanguage::Turkish},
        {"en_US", SystemLanguage::English},
        {"en_GB.ISO-8859-1", SystemLanguage::English},
        {"EN_us", SystemLanguage::English},
        {"de_DE@euro", SystemLanguage::German},
        {"pt-BR", SystemLanguage::Portuguese},
        {"uk_UA.UTF-8", SystemLanguage::Ukrainian},
        {"be_BY", SystemLanguage::Belarusian},
        {"nb_NO.UTF-8", SystemLanguage::Norwegian},
        {"nn_NO", SystemLanguage::Norwegian},
        {"sr_RS@latin", SystemLanguage::SerboCroatian},
        {"hr_HR", SystemLanguage::SerboCroatian},
        {"he_IL", SystemLanguage::Hebrew},
        {"iw_IL", SystemLanguage::Hebrew},
        {"hi_IN", SystemLanguage::Hindi},
        {"zh", SystemLanguage::Chinese},
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_SG", SystemLanguage::ChineseSimplified},
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh_HK", SystemLanguage::ChineseTraditional},
        {"zh_Hant_TW", SystemLanguage::ChineseTraditional},
        {"C", SystemLanguage::Unknown},
        {"C.UTF-8", SystemLanguage::Unknown},
        {"POSIX", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
        {"xx_YY", SystemLanguage::Unknown},
        {"fil_PH", SystemLanguage::Unknown},
        {"english", SystemLanguage::Unknown},
        {"r", SystemLanguage::Unknown},
    };
    for (const auto& [locale, expected] : cases) {
        EXPECT_EQ(ToString(Application::LanguageFromLocale(locale)), ToString(expected)) << locale;
    }
}

// The order is LC_ALL, LC_MESSAGES, LANG. An empty value counts as not set and the search goes on,
// but "C" is a set value: it ends the search with Unknown even though LC_MESSAGES names Russian.
TEST(SystemLanguageTest, DeviceLanguageTakesTheFirstSetLocaleVariable) {
    struct Case {
        std::optional<std::string> all, messages, lang;
        SystemLanguage expected;
    };
    const Case cases[] = {
        {"tr_TR.UTF-8", "ru_RU.UTF-8", "en_US.UTF-8", SystemLanguage::Turkish},
        {std::nullopt, "ru_RU.UTF-8", "en_US.UTF-8", SystemLanguage::Russian},
        {"", "", "en_US.UTF-8", SystemLanguage::English},
        {"C", "ru_RU.UTF-8", "en_US.UTF-8", SystemLanguage::Unknown},
        {std::nullopt, std::nullopt, std::nullopt, SystemLanguage::Unknown},
    };
    for (const Case& c : cases) {
        testing_support::ScopedEnv all("LC_ALL", c.all);
        testing_support::ScopedEnv messages("LC_MESSAGES", c.messages);
        testing_support::ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(ToString(Application::DeviceLanguage()), ToString(c.expected))
            << c.all.value_or("-") << " " << c.messages.value_or("-") << " " << c.lang.value_or("-");
    }
}

TEST(ApplicationTest, VersionAndFlags) {
    Application::SetVersion("1.4.2");
    EXPECT_EQ(Application::version(), "1.4.2");

    // The flag is static and may have been left raised, so it is lowered before the first check
    // and again at the end.
    Application::ClearQuit();
    EXPECT_FALSE(Application::quitRequested());
    Application::Quit();
    EXPECT_TRUE(Application::quitRequested());
    Application::ClearQuit();
    EXPECT_FALSE(Application::quitRequested());

    Application::set_isHeadless(true);
    EXPECT_TRUE(Application::isHeadless());
    Application::set_isHeadless(false);
    EXPECT_FALSE(Application::isHeadless());
}

// Records the links OpenURL hands on, instead of starting a browser.
class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::SetUrlOpener([this](const std::string& url) { opened_.push_back(url); });
    }
    void TearDown() override {
        // The opener captured this fixture's address, so it must be gone before the fixture is
        // destroyed.
        Application::SetUrlOpener({});
        Application::set_isHeadless(false);
    }

    std::vector<std::string> opened_;
};

// A link needs http or https in full, then "//" and a host that is not empty. Spaces and control
// characters are refused wherever they stand, not encoded.
TEST_F(OpenUrlTest, RefusesAnythingButWebLinks) {
    const std::string refused[] = {
        "",
        "ftp://example.com/file",
        "javascript:alert(1)",
        "file:///etc/passwd",
        "http://a b",
        "http://a\tb",
        "http://a\nb",
        "https://example.com/\x7f",
        std::string("http://a\0b", 10),
        "http://",
        "https:///path",
        "http:/example.com",
        "httpx://example.com",
        "mailto:someone@example.com",
        " http://example.com",
        "-http://example.com",
    };
    for (const std::string& url : refused) {
        EXPECT_THROW(Application::OpenURL(url), Error) << url;
    }
    // The refusal has to come before the hand-over, so the opener saw none of these.
    EXPECT_TRUE(opened_.empty());
}

// Escapes already in a link stay as they are: "%20" does not turn into "%2520". Letters outside
// ASCII are encoded byte by byte in UTF-8, so the first Cyrillic letter gives %D0%9F. The case of
// scheme and host is kept.
TEST_F(OpenUrlTest, PassesWebLinksOnEncodingWhatALinkCannotHold) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://example.com/app?id=1&x=%20y", "https://example.com/app?id=1&x=%20y"},
        {"HTTP://Example.com", "HTTP://Example.com"},
        {"hTtPs://example.com/#top", "hTtPs://example.com/#top"},
        {"https://example.com/a;b$(id)'c'", "https://example.com/a;b$(id)'c'"},
        {"https://example.com/\"`<>{}|^\\", "https://example.com/%22%60%3C%3E%7B%7D%7C%5E%5C"},
        {"https://example.com/Привет", "https://example.com/%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82"},
    };
    for (const auto& [url, expected] : cases) {
        // Emptied for each link, so the comparison also proves that the opener was called exactly
        // once.
        opened_.clear();
        Application::OpenURL(url);
        EXPECT_EQ(opened_, (std::vector<std::string>{expected})) << url;
    }
}

TEST_F(OpenUrlTest, ErrorNamesTheLinkWithoutRawControlCharacters) {
    try {
        Application::OpenURL("ftp://host/\nforged line");
        FAIL();
    } catch (const Error& e) {
        const std::string message = e.what();
        // The newline must appear as the four characters \x0a; printed raw, it would let a link
        // start a line of its own in the log.
        EXPECT_NE(message.find("ftp://host/\\x0a"), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

// The real launch path, with a stand-in for xdg-open on PATH that records its arguments.
class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No opener and not headless: this combination makes OpenURL start xdg-open.
        Application::SetUrlOpener({});
        Application::set_isHeadless(false);
        bin_ = temp_.path() / "bin";
        fs::create_directories(bin_);
        record_ = temp_.path() / "argv";
        // One line with the count, then each argument ended by NUL; renamed into place whole.
        testing_support::WriteFile(bin_ / "xdg-open",
                        "#!/bin/sh\n"
                        "out=\"" + record_.string() + "\"\n"
                        "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } "
                        "> \"$out.part\" && mv \"$out.part\" \"$out\"\n");
        // The search along PATH can only start the script if it is executable.
        fs::permissions(bin_ / "xdg-open", fs::perms::owner_all);
    }

    std::string SearchPath() const {
        const char* old = std::getenv("PATH");
        return bin_.string() + ":" + (old ? old : "/usr/bin:/bin");
    }

    // Waits for the stand-in to finish; the opener is never waited for by OpenURL itself.
    std::vector<std::string> RecordedArguments() {
        // Waits about ten seconds at most, 1000 rounds of 10 ms. Seeing the file is enough to read
        // it, since the script moves it into place only when it is complete.
        for (int i = 0; i < 1000 && !fs::exists(record_); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const std::string text = testing_support::ReadFile(record_);
        std::vector<std::string> args;
        const std::size_t lineEnd = text.find('\n');
        if (lineEnd == std::string::npos) return args;
        args.push_back(text.substr(0, lineEnd));  // the count comes first
        std::size_t start = lineEnd + 1;
        // Splits at the NUL that ends each argument, so spaces, newlines and empty arguments
        // survive. A record of "1", a newline, "x" and NUL gives {"1", "x"}.
        for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
            args.push_back(text.substr(start, end - start));
        }
        return args;
    }

    testing_support::TempDir temp_;
    fs::path bin_, record_;
};

TEST_F(DesktopOpenerTest, LinkArrivesAsOneArgumentAndNoShellReadsIt) {
    const std::string marker = (temp_.path() / "ran").string();
    // Every piece a shell would act on; the link has no spaces (those are refused), so '+' and
    // %20 stand in. The backquote and '|' are not link characters and travel encoded.
    const std::string link = "https://example.com/a;touch%20x?q=$(touch+" + marker + ")&r=`touch+" + marker +
                             "`&s='quoted'&t=\"dq\";&&|";
    const std::string expected = "https://example.com/a;touch%20x?q=$(touch+" + marker + ")&r=%60touch+" +
                                 marker + "%60&s='quoted'&t=%22dq%22;&&%7C";
    testing_support::ScopedEnv path("PATH", SearchPath());
    testing_support::LogCapture log;
    Application::OpenURL(link);
    // The leading "1" is the script's own count of its arguments; a link split at ';' or '&' would
    // change it.
    EXPECT_EQ(RecordedArguments(), (std::vector<std::string>{"1", expected}));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(DesktopOpenerTest, MissingOpenerIsLoggedNotThrown) {
    testing_support::ExpectError("starting xdg-open failed");
    // This folder is never created, so the search for xdg-open finds nothing.
    testing_support::ScopedEnv path("PATH", (temp_.path() / "empty").string());
    testing_support::LogCapture log;
    EXPECT_NO_THROW(Application::OpenURL("https://example.com/"));
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("xdg-open"), std::string::npos) << errors[0];
}

// An opener that is set wins over headless mode. Without one, the headless call leaves a single
// Info entry holding the link, and nothing is thrown.
TEST_F(OpenUrlTest, HeadlessRunsOnlyLogTheLinkUnlessAnOpenerIsSet) {
    Application::set_isHeadless(true);
    Application::OpenURL("https://example.com/set");
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://example.com/set"}));

    Application::SetUrlOpener({});
    testing_support::LogCapture log;
    Application::OpenURL("https://example.com/headless");
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, LogLevel::Info);
    EXPECT_NE(log.entries()[0].message.find("https://example.com/headless"), std::string::npos);
}

}  // namespace
}  // namespace engine
