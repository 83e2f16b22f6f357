/*
 * Moves pictures between files and RGBA8 pixels in memory. Reading checks the size a file claims,
 * decodes it and copies the pixels into an Image, throwing on failure. Writing encodes a PNG in
 * memory and stores it in one step, and reports failure by a log line and a false result instead.
 */
#include "engine/render/image.h"

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/data/content_limits.h"
#include "engine/platform/whole_file.h"

#include <fmt/format.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstring>

namespace engine {

Image ReadImageFile(const std::string& path, const char* kind) {
    const std::string bytes = ReadFileWhole(path, content_limits::kPictureBytes, fmt::format("a {} file", kind));
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // A small file may claim a picture of gigapixels: its size is read before it is decoded.
    if (stbi_info_from_memory(data, size, &width, &height, &channels) &&
        (width > content_limits::kPictureSide || height > content_limits::kPictureSide))
        throw Error(fmt::format("{} '{}' is {} x {} pixels, more than {} a side", kind, path, width, height,
                                content_limits::kPictureSide));
    // A header the probe above could not read also comes here, so the decoder's own reason reaches
    // the error. The 4 forces RGBA whatever the file holds.
    stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
    if (pixels == nullptr) throw Error(std::string(kind) + " '" + path + "' cannot be read: " + stbi_failure_reason());
    Image image;
    image.width = width;
    image.height = height;
    // Widened before multiplying, so the byte count is not worked out in int; 2 x 3 pixels take 24
    // bytes.
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    std::memcpy(image.rgba.data(), pixels, image.rgba.size());
    stbi_image_free(pixels);
    return image;
}

bool WritePng(const Image& image, const std::string& path) {
    // The encoder reads width * height * 4 bytes through a bare pointer, so a buffer shorter than
    // its sides claim is refused too.
    if (image.empty() || image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
        Log::Error("screenshot {} not written: the image is empty", path);
        return false;
    }
    // Encoded in memory, then written whole like every file the game replaces.
    std::string png;
    // stb may deliver the PNG in several pieces, hence the append. The lambda captures nothing, as
    // it must convert to a C function pointer; the string arrives through `out`.
    const auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    // The last argument is the row stride: rows are packed, so 640 pixels make 2560 bytes.
    if (stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4) == 0) {
        Log::Error("screenshot {} could not be encoded", path);
        return false;
    }
    if (const std::string failure = WriteFileWhole(path, png); !failure.empty()) {
        Log::Error("screenshot {} could not be written: {}", path, failure);
        return false;
    }
    return true;
}

}  // namespace engine
