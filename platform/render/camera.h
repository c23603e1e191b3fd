#pragma once
// Cameras and lights.
//
// A camera looks along its transform's forward (+Z) with +Y up. Screen points are in pixels
// with the origin at the bottom-left of the screen and z the distance in world units in
// front of the camera along its forward axis. The screen size is the RenderSystem's.
#include <cstdint>

#include "platform/math/mat4.h"
#include "platform/math/vec.h"
#include "platform/scene/component.h"

namespace crowdrun {

class Camera : public Component {
    CROWDRUN_COMPONENT(Camera)
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units

    void Fields(FieldVisitor& v) override {
        v("fieldOfView", fieldOfView);
        v("nearClipPlane", nearClipPlane);
        v("farClipPlane", farClipPlane);
        v("backgroundColor", backgroundColor);
        v("orthographic", orthographic);
        v("orthographicSize", orthographicSize);
    }

    // The first enabled camera on an active object tagged "MainCamera", else the first
    // enabled camera (in the order they were enabled); null when there is none.
    static Camera* main();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // World to view space (OpenGL convention: the camera looks down -Z in view space).
    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;

    Vec3 WorldToScreenPoint(Vec3 world) const;
    // Inverse of WorldToScreenPoint: z is the distance in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // Ray from the near plane through a screen point (x, y in pixels; z ignored).
    Ray ScreenPointToRay(Vec3 screen) const;
    Ray ScreenPointToRay(Vec2 screen) const {
        return ScreenPointToRay(Vec3{screen.x, screen.y, 0});
    }

    void OnEnable() override;
    void OnDisable() override;
};

// A directional light: lights the scene along its transform's forward.
class Light : public Component {
    CROWDRUN_COMPONENT(Light)
public:
    Color color = Color::White();
    float intensity = 1;

    void Fields(FieldVisitor& v) override {
        v("color", color);
        v("intensity", intensity);
    }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace crowdrun
