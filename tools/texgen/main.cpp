// texgen DESIGNS.json OUTDIR [MASKS.json]: draws every ground picture the designs describe, and
// every painted mask the masks file describes, as OUTDIR/NAME.png.
// The output depends on nothing but this program and the designs: fixed seeds, no clock, no
// environment. A broken design fails with a message naming it (exit status 1).

#include "ground.h"
#include "mask.h"

#include <stb/stb_image_write.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

bool Read(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "texgen: cannot read %s\n", path);
        return false;
    }
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

bool Write(const std::filesystem::path& file, int size, const std::vector<std::uint8_t>& rgb) {
    if (stbi_write_png(file.c_str(), size, size, 3, rgb.data(), size * 3) != 0) return true;
    std::fprintf(stderr, "texgen: cannot write %s\n", file.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: texgen DESIGNS.json OUTDIR [MASKS.json]\n");
        return 2;
    }
    std::string designs, masks;
    if (!Read(argv[1], designs) || (argc == 4 && !Read(argv[3], masks))) return 1;
    const std::filesystem::path out(argv[2]);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    const char* reading = argv[1];
    try {
        for (const texgen::GroundDesign& design : texgen::ReadDesigns(designs))
            if (!Write(out / (design.name + ".png"), design.size, texgen::Draw(design))) return 1;
        if (argc == 4) {
            reading = argv[3];
            for (const texgen::MaskDesign& mask : texgen::ReadMasks(masks))
                if (!Write(out / (mask.name + ".png"), mask.size, texgen::DrawMask(mask))) return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "texgen: %s: %s\n", reading, e.what());
        return 1;
    }
    return 0;
}
