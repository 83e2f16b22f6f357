/*
 * Gives tests a folder of their own, a scoped change to an environment variable, and whole-file
 * reading and writing. The two classes undo their work in the destructor and cannot be copied,
 * since a copy would undo it twice.
 */
#pragma once

#include "engine/core/log.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace engine::test {

// A fresh folder under the system temp folder, removed again with everything in it.
class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("crosswire-") + (info ? info->name() : "test") + "-" +
                           std::to_string(::getpid());
        // Names of parameterised tests contain '/', which would otherwise turn the name into
        // nested folders.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        _path = std::filesystem::temp_directory_path() / name;
        // Process ids come round again, so a folder left by a run that died may already have this
        // name.
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Sets (or with nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
public:
    // Keeps the pointer, not a copy, so the name must outlive the object; a literal does. An empty
    // _old means the variable was not set, and the destructor then unsets it instead of leaving an
    // empty value.
    ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (_old) {
            ::setenv(_name, _old->c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* _name;
    std::optional<std::string> _old;
};

using testing_support::LogCapture;

// A file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::filesystem::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace engine::test
