// texgen DESIGNS.json OUTDIR: draws every ground picture the designs describe as OUTDIR/NAME.png.
// The output depends on nothing but this program and the designs: fixed seeds, no clock, no
// environment. A broken design fails with a message naming it (exit status 1).

#include "ground.h"

#include <stb/stb_image_write.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: texgen DESIGNS.json OUTDIR\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "texgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        const std::filesystem::path out(argv[2]);
        std::error_code ec;
        std::filesystem::create_directories(out, ec);
        for (const texgen::GroundDesign& design : texgen::ReadDesigns(text.str())) {
            const auto rgb = texgen::Draw(design);
            const std::filesystem::path file = out / (design.name + ".png");
            if (stbi_write_png(file.c_str(), design.size, design.size, 3, rgb.data(), design.size * 3) == 0) {
                std::fprintf(stderr, "texgen: cannot write %s\n", file.c_str());
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "texgen: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
