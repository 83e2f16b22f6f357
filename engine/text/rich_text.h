#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Linear RGBA, each channel 0..1.
struct TextColor {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    friend bool operator==(const TextColor&, const TextColor&) = default;
};

struct TextStyle {
    bool bold = false;
    bool italic = false;
    TextColor color;
    float size = 0.0f;  // pixels; 0 = the layout's font size

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// A stretch of UTF-8 text drawn in one style.
struct TextRun {
    std::string text;
    TextStyle style;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits markup into styled runs. Understood tags, nestable, each closed by its </name>:
//   <b>  <i>  <color=#RRGGBB>  <color=#RRGGBBAA>  <color=red>  <size=40>
// A tag that is unknown, has a bad value, or has no partner (an unclosed <b>, a stray </i>, a
// pair crossing another pair) is kept as literal text, so a typo shows up on screen instead of
// hiding text. Text outside every tag has baseStyle. outRuns is overwritten, reusing its storage;
// neighbouring runs of equal style are merged and empty runs dropped. Meant for when a text
// changes, not for every frame: it allocates a little working space.
void ParseRichText(std::string_view markup, std::vector<TextRun>& outRuns,
                   const TextStyle& baseStyle = {});
[[nodiscard]] std::vector<TextRun> ParseRichText(std::string_view markup,
                                                 const TextStyle& baseStyle = {});

// Reads "#RRGGBB", "#RRGGBBAA" or a colour name (black, white, red, green, blue, yellow, orange,
// cyan, magenta, grey/gray, purple, brown). Returns false and leaves outColor alone otherwise.
bool ParseTextColor(std::string_view text, TextColor& outColor);

}  // namespace engine
