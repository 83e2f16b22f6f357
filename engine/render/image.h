#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// RGBA8 pixels, top row first (as image files store them).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
    // The four bytes of pixel (x, y), y counted from the top; [Limit: inside the image].
    [[nodiscard]] const std::uint8_t* pixel(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// Reads a PNG (or any format stb_image knows) as RGBA8; raises engine::Error naming the file and
// what it was meant to be ("sprite", "texture") when it cannot be read.
Image ReadImageFile(const std::string& path, const char* kind);

// Writes the image as PNG; logs and returns false when the file cannot be written.
bool WritePng(const Image& image, const std::string& path);

}  // namespace engine
