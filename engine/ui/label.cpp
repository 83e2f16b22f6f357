/*
 * Turns a label's text and settings into styled runs and layout parameters, which Measure feeds to
 * one layout pass. The last parse is kept in the mutable _parsed: set_text marks it stale, and
 * runs() rebuilds it on the next call.
 */
#include "engine/ui/label.h"

#include "engine/text/font_family.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>

namespace engine {

void Label::set_text(std::string value) {
    if (value == _text) return;
    _text = std::move(value);
    _parsed.valid = false;
}

const std::vector<TextRun>& Label::runs() const {
    // richText is a plain public field, so writing it cannot clear the valid flag; the values used
    // last are compared instead. The returned reference is to this cache, and a later parse
    // rewrites it.
    if (_parsed.valid && _parsed.rich == richText && _parsed.color == color) return _parsed.runs;
    TextStyle base;
    base.color = color;
    if (richText) {
        ParseRichText(_text, _parsed.runs, base);
    } else {
        _parsed.runs.clear();
        if (!_text.empty()) _parsed.runs.push_back(TextRun{_text, base});
    }
    _parsed.valid = true;
    _parsed.rich = richText;
    _parsed.color = color;
    return _parsed.runs;
}

LayoutParams Label::layoutParams() const {
    LayoutParams p;
    p.fontSize = fontSize;
    if (const RectTransform* r = rectTransform()) {
        // A width of 100 with padding 10 gives 80; padding 60 would give -20, which is raised to
        // 1.
        const UIRect local = r->rect();
        // Padding wider than the box leaves it a sliver, never the unbounded width of 0.
        p.boxWidth = local.width > 0 ? std::max(local.width - 2 * std::max(padding, 0.0f), 1.0f) : 0;
        p.boxHeight = local.height > 0 ? local.height : 0;
    }
    p.horizontal = horizontalAlignment;
    p.vertical = verticalAlignment;
    p.wordWrap = wordWrap;
    p.lineSpacing = lineSpacing;
    return p;
}

float Label::canvasScale() const {
    const RectTransform* r = rectTransform();
    return r ? r->canvasScale() : 1.0f;
}

Vec2 Label::Measure(FontFamily& fonts) const {
    LayoutParams p = layoutParams();
    p.boxHeight = 0;
    const TextLayout layout = Layout(runs(), p, fonts);
    return {layout.width, layout.height};
}

}  // namespace engine
