/*
 * Gives a test an empty folder that lasts as long as its TempDir, and helpers that read and write
 * whole files byte for byte.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace testing_support {

// A fresh folder under the system temp folder, removed again with everything in it.
class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("crosswire-") + (info ? info->name() : "test") + "-" +
                           std::to_string(::getpid());
        // Names of parameterised tests hold a slash, as in IsAllowedOrReported/SameFolder, which
        // would make nested folders.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        _path = std::filesystem::temp_directory_path() / name;
        // An earlier process with the same id may have left a folder of this name.
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~TempDir() {
        std::error_code ec;
        // With ec a failed removal does not throw out of the destructor.
        std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

// A file that cannot be opened reads as an empty string, just like an empty file.
inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces earlier content. The parent folder must exist already.
inline void WriteFile(const std::filesystem::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace testing_support
