/*
 * Moves RGBA8 pictures between files and memory through stb. Reading throws on failure, while
 * writing logs and returns false, so a failed screenshot does not interrupt its caller.
 */
#include "engine/render/image.h"

#include "engine/core/error.h"
#include "engine/core/log.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstring>

namespace engine {

Image ReadImageFile(const std::string& path, const char* kind) {
    int width = 0, height = 0, channels = 0;
    // The final 4 makes stb expand any file to RGBA; channels receives the file's own count and
    // must not be used to size the buffer.
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr) throw Error(std::string(kind) + " '" + path + "' cannot be read: " + stbi_failure_reason());
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    std::memcpy(image.rgba.data(), pixels, image.rgba.size());
    stbi_image_free(pixels);
    return image;
}

bool WritePng(const Image& image, const std::string& path) {
    // Also refuses a buffer shorter than width * height * 4, which stb would read past.
    if (image.empty() || image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
        Log::Error("screenshot {} not written: the image is empty", path);
        return false;
    }
    if (stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                       image.width * 4) == 0) {
        Log::Error("screenshot {} could not be written", path);
        return false;
    }
    return true;
}

}  // namespace engine
