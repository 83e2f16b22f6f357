/*
 * Ties the names used in data to the members of the user-interface types. Each Register function
 * describes one type to its builder, as plain fields, as properties that go through a getter and
 * setter, or as a callable entry point. RegisterUiTypes at the end asks for the reflection of each
 * component in turn. State left out of these tables is not part of the data.
 */
#include "engine/ui/ui_registration.h"

#include "engine/data/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_control.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_mesh.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/stick_area.h"
#include "engine/ui/virtual_joystick.h"

namespace engine {

// The names repeat the enumerators of the enum itself, so one added or renamed there has to be
// changed here too.
CROSSWIRE_ENUM(ImageShape, Rect, RoundedRect, Circle)
CROSSWIRE_ENUM(HorizontalAlignment, Left, Center, Right)
CROSSWIRE_ENUM(VerticalAlignment, Top, Middle, Bottom)
CROSSWIRE_ENUM(TextOverflow, Overflow, Clip, Shrink)

void RegisterType(TypeBuilder<TextColor>& t) {
    // A free function, unlike the components' static Register members, because TextColor is a
    // plain record that belongs to the text code.
    t.Name("Color").Field("r", &TextColor::r).Field("g", &TextColor::g).Field("b", &TextColor::b).Field("a", &TextColor::a);
}

void Canvas::Register(TypeBuilder<Canvas>& t) {
    t.Name("Canvas")
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder);
}

void RectTransform::Register(TypeBuilder<RectTransform>& t) {
    // All five go through setters, so a layout value from data takes the same path as one set by
    // code.
    t.Name("RectTransform")
        .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::set_anchorMin)
        .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::set_anchorMax)
        .Property("pivot", &RectTransform::pivot, &RectTransform::set_pivot)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::set_sizeDelta)
        .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::set_anchoredPosition);
}

void Graphic::Register(TypeBuilder<Graphic>& t) {
    // Image and Label name Graphic as their base, so these two fields are listed here once and not
    // repeated there.
    t.Name("Graphic").Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

void UIImage::Register(TypeBuilder<UIImage>& t) {
    t.Name("Image")
        .Base<Graphic>()
        .Field("sprite", &UIImage::sprite)
        .Field("shape", &UIImage::shape)
        .Field("cornerRadius", &UIImage::cornerRadius);
}

void Label::Register(TypeBuilder<Label>& t) {
    // Only text has a setter to go through; the other settings are written straight into their
    // members.
    t.Name("Label")
        .Base<Graphic>()
        .Property("text", &Label::text, &Label::set_text)
        .Field("richText", &Label::richText)
        .Field("fontSize", &Label::fontSize)
        .Field("horizontalAlignment", &Label::horizontalAlignment)
        .Field("verticalAlignment", &Label::verticalAlignment)
        .Field("wordWrap", &Label::wordWrap)
        .Field("lineSpacing", &Label::lineSpacing)
        .Field("overflow", &Label::overflow)
        .Field("minShrink", &Label::minShrink)
        .Field("padding", &Label::padding);
}

void TextMesh::Register(TypeBuilder<TextMesh>& t) {
    // TextMesh derives from Component and not from Graphic, so it has to list its own color.
    t.Name("TextMesh")
        .Field("text", &TextMesh::text)
        .Field("characterSize", &TextMesh::characterSize)
        .Field("fontSize", &TextMesh::fontSize)
        .Field("color", &TextMesh::color)
        .Field("horizontalAlignment", &TextMesh::horizontalAlignment)
        .Field("verticalAlignment", &TextMesh::verticalAlignment);
}

void Button::Register(TypeBuilder<Button>& t) {
    t.Name("Button")
        .Property("interactable", &Button::interactable, &Button::set_interactable)
        .Field("normalColor", &Button::normalColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("onClick", &Button::onClick);
}

void Slider::Register(TypeBuilder<Slider>& t) {
    // With a range of 0 to 10 and a value of 5, setting the value first would clamp it to 1, the
    // default maxValue. wholeNumbers also precedes it, so 2.6 is rounded to 3 on the way in.
    // onValueChanged comes last, after set_value has already run for the value in the data.
    t.Name("Slider")
        // The range comes before the value, so a value in the data is kept inside it.
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Property("value", &Slider::value, &Slider::set_value)
        .Field("interactable", &Slider::interactable)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChanged", &Slider::onValueChanged);
}

void VirtualJoystick::Register(TypeBuilder<VirtualJoystick>& t) {
    // The finger held, the touch deflection and the home position are left out, so a copy made
    // through this table starts at rest.
    t.Name("VirtualJoystick")
        .Field("handle", &VirtualJoystick::handle)
        .Field("radius", &VirtualJoystick::radius)
        .Field("deadZone", &VirtualJoystick::deadZone)
        .Field("keyboardInput", &VirtualJoystick::keyboardInput);
}

void StickArea::Register(TypeBuilder<StickArea>& t) {
    // set_floating is an action that can be called by name, not a stored setting. The left-side
    // anchors are not listed because OnCreate reads them from the RectTransform.
    t.Name("StickArea").Field("stick", &StickArea::stick).EntryPoint("set_floating", &StickArea::set_floating);
}

void InputControl::Register(TypeBuilder<InputControl>& t) { t.Name("InputControl").Field("id", &InputControl::id); }

// The results are discarded because the calls themselves are what counts; a new component type
// needs its own line here.
void RegisterUiTypes() {
    (void)ReflectionOf<Canvas>();
    (void)ReflectionOf<RectTransform>();
    (void)ReflectionOf<Graphic>();
    (void)ReflectionOf<UIImage>();
    (void)ReflectionOf<Label>();
    (void)ReflectionOf<TextMesh>();
    (void)ReflectionOf<Button>();
    (void)ReflectionOf<Slider>();
    (void)ReflectionOf<VirtualJoystick>();
    (void)ReflectionOf<StickArea>();
    (void)ReflectionOf<InputControl>();
}

}  // namespace engine
