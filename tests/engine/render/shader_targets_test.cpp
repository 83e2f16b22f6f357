#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

// The renderer's shaders are written once for desktop GL and for GLES / WebGL 2: each source
// must compile after either target's version line. The reference compiler checks both without
// a GPU, so a desktop-only construct fails here and not in a phone's browser.
TEST(ShaderTargets, EverySourceCompilesForDesktopGlAndGles) {
    struct Target { const char* name; const char* versionLine; };
    const Target targets[] = {{"desktop", "#version 330 core\n"},
                              {"gles", "#version 300 es\nprecision highp float;\nprecision highp int;\n"}};
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("crosswire_shaders_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const engine::Renderer::ShaderSource& source : engine::Renderer::ShaderSources()) {
        for (const Target& target : targets) {
            for (const auto& [stage, text] : {std::pair{"vert", &source.vertex}, std::pair{"frag", &source.fragment}}) {
                SCOPED_TRACE(source.name + " " + stage + " for " + target.name);
                const std::filesystem::path file = dir / ("shader." + std::string(stage));
                std::ofstream(file) << target.versionLine << *text;
                const std::filesystem::path log = dir / "log.txt";
                const std::string command = "glslangValidator " + file.string() + " > " + log.string() + " 2>&1";
                const int status = std::system(command.c_str());
                std::stringstream output;
                output << std::ifstream(log).rdbuf();
                EXPECT_EQ(status, 0) << output.str();
            }
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
