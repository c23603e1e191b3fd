#pragma once
// Transform: position, rotation and scale relative to the parent, and the hierarchy.
// Every scene object has exactly one, built into the object.
#include <string_view>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/component.h"

namespace crowdrun {

enum class Space { Self, World };

class Transform : public Component {
public:
    static constexpr const char* kTypeName = "Transform";
    const char* TypeName() const override { return kTypeName; }
    std::unique_ptr<Component> NewOfSameType() const override;
    size_t SizeOfType() const override { return sizeof(Transform); }

    // Local values, relative to the parent.
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    void SetLocalRotation(Quat q) { localRotation_ = q.Normalized(); }
    void SetLocalScale(Vec3 s) { localScale_ = s; }
    void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(Quat::Euler(deg)); }

    // World values.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    Vec3 lossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }

    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }

    // Moves along the local axes (Space::Self) or the world axes.
    void Translate(Vec3 delta, Space space = Space::Self);
    // Rotates by Euler degrees about the local axes (Space::Self) or the world axes.
    void Rotate(Vec3 eulerDeg, Space space = Space::Self);
    void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void LookAt(Vec3 worldPoint, Vec3 up = Vec3::Up());

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Keeps the world position, rotation and scale by default.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;  // null (with a logged error) when out of range
    const std::vector<Transform*>& children() const { return children_; }
    // Descendant by relative path, "Panel/AD/Close"; null if any step is missing.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    Transform* root();
    bool IsChildOf(const Transform& other) const;
    // Full path from the root, "/Canvas/WinPanel".
    std::string Path() const;

private:
    friend class GameObject;
    friend class Engine;
    friend class ConstructionScope;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace crowdrun
