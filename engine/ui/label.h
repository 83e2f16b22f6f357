#pragma once

#include "engine/text/rich_text.h"
#include "engine/text/text_layout.h"
#include "engine/ui/graphic.h"

#include <string>
#include <vector>

namespace engine {

template <typename T>
class TypeBuilder;

class FontFamily;

// What a label does with text that does not fit its rectangle: draw it outside anyway, cut it
// at the rectangle's edges, or lay it out smaller until it fits (and cut what still does not).
enum class TextOverflow { Overflow, Clip, Shrink };

// Text in a rectangle. With richText the text's <b>, <i>, <color> and <size> tags style it.
// The renderer lays runs() out with layoutParams() in canvas units (y down from the rectangle's
// top-left corner) and maps the result onto screenRect() at canvasScale.
class Label : public Graphic {
public:
    // Its data name and fields (engine/ui/ui_registration.cpp).
    static void Register(TypeBuilder<Label>& t);

    Label() { raycastTarget = false; }
    Label(const Label&) = delete;  // copies go through the registry's field table

    [[nodiscard]] const std::string& text() const { return _text; }
    void set_text(std::string value);

    bool richText = true;
    // Canvas units, for text that sets no size of its own.
    float fontSize = 32;
    HorizontalAlignment horizontalAlignment = HorizontalAlignment::Left;
    VerticalAlignment verticalAlignment = VerticalAlignment::Top;
    bool wordWrap = true;
    float lineSpacing = 1;
    TextOverflow overflow = TextOverflow::Clip;
    // Shrink stops at this fraction of fontSize.
    float minShrink = 0.4f;
    // Canvas units kept clear inside the left and right edges (a badge's icon sits in one).
    float padding = 0;

    // The styled runs of the text (parsed again only when text, colour or richText changed).
    [[nodiscard]] const std::vector<TextRun>& runs() const;
    // Layout settings for the label's rectangle, in canvas units.
    [[nodiscard]] LayoutParams layoutParams() const;
    // Screen pixels per canvas unit (1 without a RectTransform).
    [[nodiscard]] float canvasScale() const;
    // The size the text wants inside the current width (height unbounded), in canvas units.
    [[nodiscard]] Vec2 Measure(FontFamily& fonts) const;

private:
    std::string _text;
    // What runs() was parsed from (copies of the component parse again).
    struct Parsed {
        bool valid = false;
        bool rich = true;
        UIColor color;
        std::vector<TextRun> runs;
    };
    mutable Parsed _parsed;
};

}  // namespace engine
