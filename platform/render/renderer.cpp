#include "platform/render/renderer.h"

#include <atomic>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/render/render_system.h"

namespace crowdrun {

void Renderer::SetSharedMaterials(std::vector<AssetRef<Material>> materials) {
    materials_ = std::move(materials);
    instanced_.assign(materials_.size(), false);
}

bool Renderer::DrawsOnlyShared(const AssetRef<Material>& material) const {
    return materials_.size() == 1 && materials_[0] == material &&
           materials_[0].Name() == material.Name() && (instanced_.empty() || !instanced_[0]);
}

Material* Renderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_[0].Get();
}

void Renderer::SetSharedMaterial(AssetRef<Material> material) {
    if (materials_.empty()) materials_.emplace_back();
    materials_[0] = std::move(material);
    instanced_.resize(materials_.size(), false);
    instanced_[0] = false;
}

Material* Renderer::InstanceSlot(size_t slot) {
    if (slot >= materials_.size() || !materials_[slot]) return nullptr;
    // Scene loading and Instantiate fill the list directly.
    instanced_.resize(materials_.size(), false);
    if (!instanced_[slot]) {
        std::shared_ptr<Material> copy = materials_[slot]->Clone();
        std::string name = copy->Name();
        materials_[slot].Set(std::move(name), std::move(copy));
        instanced_[slot] = true;
    }
    return materials_[slot].Get();
}

Material* Renderer::material() {
    return InstanceSlot(0);
}

const std::vector<AssetRef<Material>>& Renderer::materials() {
    for (size_t i = 0; i < materials_.size(); ++i) InstanceSlot(i);
    return materials_;
}

void Renderer::OnEnable() {
    Engine::Current().System<RenderSystem>().Add(*this);
}

void Renderer::OnDisable() {
    if (Engine* e = Engine::TryCurrent())
        if (auto* s = e->FindSystem<RenderSystem>()) s->Remove(*this);
}

const AssetRef<Mesh>* MeshRenderer::DrawMesh() {
    MeshFilter* f = filter_.Get();
    if (!f) {
        f = GetComponent<MeshFilter>();
        if (!f) return nullptr;
        filter_ = f;
    }
    return &f->mesh;
}

const AssetRef<Mesh>* SkinnedMeshRenderer::DrawMesh() {
    return &mesh;
}

void SkinnedMeshRenderer::OnCreate() {
    // Golden-ratio steps spread successive runners evenly over the cycle.
    static std::atomic<uint32_t> serial{0};
    float s = static_cast<float>(serial.fetch_add(1) % 100000) * 0.61803398875f;
    phaseOffset_ = s - std::floor(s);
}

float SkinnedMeshRenderer::drawPhase() const {
    float p = animationPhase + phaseOffset_;
    return p - std::floor(p);
}

}  // namespace crowdrun
