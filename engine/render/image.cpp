#include "engine/render/image.h"

#include "engine/core/log.h"

#include <stb/stb_image_write.h>

namespace engine {

bool WritePng(const Image& image, const std::string& path) {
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
