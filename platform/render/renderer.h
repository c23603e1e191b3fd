#pragma once
// Components that put meshes on screen. An enabled renderer on an active object is drawn
// every frame by the RenderSystem; disabling either hides it.
//
// Materials: sharedMaterials() are the assets as named (shared with every other user);
// SetMaterials / SetSharedMaterials replace the list. material() and materials() give this
// renderer its own copy of a slot on first access (later changes touch only this
// renderer) and keep returning that copy until the slot is replaced. A copy is no longer
// batched with the renderers that use the original.
#include <cstdint>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"

namespace crowdrun {

class RenderSystem;

class MeshFilter : public Component {
    CROWDRUN_COMPONENT(MeshFilter)
public:
    AssetRef<Mesh> mesh;
    void Fields(FieldVisitor& v) override { v("mesh", mesh); }
};

class Renderer : public Component {
public:
    static constexpr const char* kTypeName = "Renderer";

    const std::vector<AssetRef<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<AssetRef<Material>> materials);
    // As SetSharedMaterials: the renderer uses these materials themselves, not copies.
    void SetMaterials(std::vector<AssetRef<Material>> materials) {
        SetSharedMaterials(std::move(materials));
    }
    // True if the renderer draws `material` alone, as the shared asset, with no own copy of
    // any slot noted: SetSharedMaterials({material}) would change nothing.
    bool DrawsOnlyShared(const AssetRef<Material>& material) const;
    // Slot 0 as named, or null.
    Material* sharedMaterial() const;
    void SetSharedMaterial(AssetRef<Material> material);
    // Replaces slot 0 (making it if the list is empty).
    void SetMaterial(AssetRef<Material> material) { SetSharedMaterial(std::move(material)); }
    // This renderer's own copy of slot 0, made on first access; null without materials.
    Material* material();
    // Own copies of every slot.
    const std::vector<AssetRef<Material>>& materials();

    // Multiplied into the material's colour for this renderer alone; unlike material() it
    // keeps the renderer in its material's batch (a pool of particles in many colours is
    // still one draw).
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }

    // The mesh this renderer draws, or null.
    virtual const AssetRef<Mesh>* DrawMesh() = 0;
    virtual bool skinned() const { return false; }

    ~Renderer() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    std::vector<AssetRef<Material>> materials_;
    Color tint_ = Color::White();

private:
    friend class RenderSystem;
    Material* InstanceSlot(size_t slot);
    bool Instanced(size_t slot) const;
    void SetInstanced(size_t slot, bool on);
    // Which slots hold this renderer's own copy: a bit each for the first 64 (every runner
    // has a renderer, so nothing is allocated for the usual one or two slots); the rare
    // renderer with more slots keeps the rest in a table beside.
    uint64_t instanced_ = 0;
    int32_t renderSlot_ = -1;  // index in the RenderSystem's list
    bool hasHighSlots_ = false;
};

class MeshRenderer : public Renderer {
    CROWDRUN_COMPONENT(MeshRenderer)
public:
    void Fields(FieldVisitor& v) override {
        v("materials", materials_);
        v("tint", tint_);
    }
    // The mesh of the MeshFilter on the same object.
    const AssetRef<Mesh>* DrawMesh() override;

private:
    Ref<MeshFilter> filter_;
};

class SkinnedMeshRenderer : public Renderer {
    CROWDRUN_COMPONENT(SkinnedMeshRenderer)
public:
    AssetRef<Mesh> mesh;
    // The run cycle: while `animate` is set the phase advances by animationSpeed cycles per
    // second of scaled time; a backend swings the mesh's bones by it.
    bool animate = true;
    float animationSpeed = 1.6f;
    float animationPhase = 0;

    void Fields(FieldVisitor& v) override {
        v("materials", materials_);
        v("tint", tint_);
        v("mesh", mesh);
        v("animate", animate);
        v("animationSpeed", animationSpeed);
        v("animationPhase", animationPhase);
    }
    const AssetRef<Mesh>* DrawMesh() override;
    bool skinned() const override { return true; }
    void OnCreate() override;

    // The phase a backend draws: animationPhase plus a per-renderer offset, so copies of one
    // runner do not step in lockstep.
    float drawPhase() const;

private:
    float phaseOffset_ = 0;
};

}  // namespace crowdrun
