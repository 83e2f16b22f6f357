/*
 * Builds a camera's two matrices from its stored pose and lens values; projection * view takes
 * world points to clip space.
 */
#include "engine/render/camera_view.h"

namespace engine {

Mat4 CameraView::view() const {
    return Mat4::InversePose(position.x, position.y, position.z, rotation.x, rotation.y,
                             rotation.z, rotation.w);
}

Mat4 CameraView::projection(float aspect) const {
    return Mat4::Perspective(fieldOfView, aspect, nearPlane, farPlane);
}

}  // namespace engine
