/*
 * Turns world points into screen pixels and back, and keeps cameras and lights listed with the
 * render system while they are enabled. Matrices are rebuilt from the transform and the public
 * fields on every call, so a change shows at once. The screen size comes from the render system,
 * or from its defaults when there is none.
 */
#include "platform/render/camera.h"

#include <cmath>

#include "platform/engine/engine.h"
#include "platform/render/render_system.h"
#include "platform/scene/transform.h"

namespace crowdrun {
namespace {

RenderSystem* Render() {
    // Null when there is no engine or no render system; callers must check.
    Engine* e = Engine::TryCurrent();
    return e ? e->FindSystem<RenderSystem>() : nullptr;
}

}  // namespace

Camera* Camera::main() {
    RenderSystem* r = Render();
    return r ? r->mainCamera() : nullptr;
}

int Camera::pixelWidth() const {
    RenderSystem* r = Render();
    return r ? r->screenWidth() : RenderSystem::kDefaultScreenWidth;
}

int Camera::pixelHeight() const {
    RenderSystem* r = Render();
    return r ? r->screenHeight() : RenderSystem::kDefaultScreenHeight;
}

float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // The scene is left-handed with the camera looking along +Z; the flip of Z gives the
    // right-handed view space OpenGL projections expect.
    return Mat4::Scale({1, 1, -1}) * Mat4::Rotate(t.rotation().Inverse()) *
           Mat4::Translate(-t.position());
}

Mat4 Camera::projectionMatrix() const {
    float a = aspect();
    if (orthographic)
        return Mat4::Orthographic(-orthographicSize * a, orthographicSize * a, -orthographicSize,
                                  orthographicSize, nearClipPlane, farClipPlane);
    return Mat4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    // View z is negative in front of the camera, so the result negates it to give a distance. On a
    // screen 1920 pixels wide, ndc.x 0 lands at 960 and 1 at 1920.
    Vec3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vec3 ndc = projectionMatrix().MultiplyPoint(view);
    return {(ndc.x + 1) * 0.5f * static_cast<float>(pixelWidth()),
            (ndc.y + 1) * 0.5f * static_cast<float>(pixelHeight()), -view.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    float nx = screen.x / static_cast<float>(pixelWidth()) * 2 - 1;
    float ny = screen.y / static_cast<float>(pixelHeight()) * 2 - 1;
    // Half the view height at that depth: a 60 degree field of view and z 10 give 10 * tan(30
    // degrees), about 5.77.
    float halfH =
        orthographic ? orthographicSize : screen.z * std::tan(fieldOfView * kDeg2Rad * 0.5f);
    Vec3 local{nx * halfH * aspect(), ny * halfH, screen.z};
    const Transform& t = transform();
    return t.rotation() * local + t.position();
}

Ray Camera::ScreenPointToRay(Vec3 screen) const {
    Vec3 origin = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    // Perspective rays fan out from the camera, so the near plane must lie above zero to give a
    // direction; orthographic rays all run parallel to forward.
    Vec3 dir = orthographic ? transform().forward() : (origin - transform().position());
    return {origin, dir.Normalized()};
}

void Camera::OnEnable() {
    Engine::Current().System<RenderSystem>().Add(*this);
}

void Camera::OnDisable() {
    if (RenderSystem* r = Render()) r->Remove(*this);
}

void Light::OnEnable() {
    Engine::Current().System<RenderSystem>().Add(*this);
}

void Light::OnDisable() {
    if (RenderSystem* r = Render()) r->Remove(*this);
}

}  // namespace crowdrun
