// xshot FILE.png [X Y W H]: writes the X display's screen ($DISPLAY) to FILE.png and prints the
// mean colour of the rectangle (the whole screen without one) as "mean: R G B", 0-255 each.
// Exit status 1 when there is no display or the file cannot be written, 2 on a bad command line.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Accepts plain decimal text from 0 to 100000 and leaves `out` alone on failure. Empty text fails
// because `end` never moves, "12px" because `end` stops at the p. The upper limit also keeps sums
// such as x0 + w far inside an int.
bool ReadInt(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 100000) return false;
    out = static_cast<int>(v);
    return true;
}

// The shift that brings a channel's mask down to its lowest bit, and its width.
void MaskShift(unsigned long mask, int& shift, int& bits) {
    // A mask of 0xf800 gives shift 11 and 5 bits. A zero mask gives 0 and 0; without the `mask !=
    // 0` test the first loop would never end on it.
    shift = 0;
    bits = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++bits;
    }
}

unsigned char Channel(unsigned long pixel, int shift, int bits) {
    // A channel without bits would make the divisor below zero.
    if (bits == 0) return 0;
    const unsigned long v = (pixel >> shift) & ((1UL << bits) - 1);
    // Stretches the channel's full range to 0-255, multiplying first because the division drops
    // the fraction: 16 of 5 bits becomes 16 * 255 / 31 = 131, and 31 becomes 255.
    return static_cast<unsigned char>(v * 255 / ((1UL << bits) - 1));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: xshot FILE.png [X Y W H]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xshot: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    const int width = attributes.width, height = attributes.height;
    // ZPixmap keeps each pixel's value whole, so the image's colour masks can split it.
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "xshot: cannot read the screen\n");
        XCloseDisplay(display);
        return 1;
    }
    int rs, rb, gs, gb, bs, bb;
    MaskShift(image->red_mask, rs, rb);
    MaskShift(image->green_mask, gs, gb);
    MaskShift(image->blue_mask, bs, bb);
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            unsigned char* out = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            out[0] = Channel(p, rs, rb);
            out[1] = Channel(p, gs, gb);
            out[2] = Channel(p, bs, bb);
        }
    }
    // The masks and pixels are already copied out, so the later returns have no X resources to
    // release.
    XDestroyImage(image);
    XCloseDisplay(display);

    int x0 = 0, y0 = 0, w = width, h = height;
    if (argc == 6 && !(ReadInt(argv[2], x0) && ReadInt(argv[3], y0) && ReadInt(argv[4], w) && ReadInt(argv[5], h))) {
        std::fprintf(stderr, "xshot: X Y W H must be whole numbers\n");
        return 2;
    }
    // Only the right and bottom need clipping, as ReadInt refuses negatives. On a 1920 wide
    // screen, X 1900 with W 100 leaves 20 columns.
    const int x1 = std::min(width, x0 + w), y1 = std::min(height, y0 + h);
    double sum[3] = {0, 0, 0};
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            for (int c = 0; c < 3; ++c) sum[c] += rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3 + static_cast<size_t>(c)];
    // Also reached when W or H is 0. Stopping here avoids dividing by zero and comes before the
    // file is written.
    if (n == 0) {
        std::fprintf(stderr, "xshot: the rectangle lies outside the %dx%d screen\n", width, height);
        return 2;
    }
    // The picture is always the whole screen; the rectangle only affects the mean.
    if (stbi_write_png(argv[1], width, height, 3, rgb.data(), width * 3) == 0) {
        std::fprintf(stderr, "xshot: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("mean: %.0f %.0f %.0f\n", sum[0] / static_cast<double>(n), sum[1] / static_cast<double>(n), sum[2] / static_cast<double>(n));
    return 0;
}
