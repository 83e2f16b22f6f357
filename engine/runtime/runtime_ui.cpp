/*
 * Lets animation clips drive two interface properties, by registering for each path a setter that
 * finds the component on the target and writes the sampled floats to it.
 */
#include "engine/anim/animated_property.h"
#include "engine/core/game_object.h"
#include "engine/runtime/runtime_parts.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"

namespace engine::runtime_detail {

void RegisterUiAnimatedProperties() {
    // A target without the component is left alone.
    AnimatedProperties::Register("Image.color", {4, false, [](GameObject& target, std::span<const float> v) {
                                                     // A span does not check its indices, so the 4 above
                                                     // must cover v[3]; {1, 0, 0, 0.5} becomes UIColor{1,
                                                     // 0, 0, 0.5}.
                                                     if (auto* image = target.GetComponent<UIImage>())
                                                         image->color = UIColor{v[0], v[1], v[2], v[3]};
                                                 }});
    AnimatedProperties::Register("RectTransform.anchoredPosition",
                                 {2, false, [](GameObject& target, std::span<const float> v) {
                                      // Reads two floats, matching the 2 above.
                                      if (auto* rect = target.GetComponent<RectTransform>())
                                          rect->set_anchoredPosition(Vec2(v[0], v[1]));
                                  }});
}

}  // namespace engine::runtime_detail
