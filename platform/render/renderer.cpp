/*
 * Keeps a renderer's material list beside a record of which slots already hold private copies. A
 * request for a writable material goes through InstanceSlot, which clones the slot once and marks
 * it; replacing the material clears the mark, so the next request clones anew. Enabling and
 * disabling put the renderer on and off the RenderSystem's list.
 */
#include "platform/render/renderer.h"

#include <atomic>
#include <cmath>
#include <unordered_map>

#include "platform/engine/engine.h"
#include "platform/render/render_system.h"

namespace crowdrun {

namespace {
constexpr size_t kInlineSlots = 64;

// Instanced flags of slots past the inline ones, for the renderers that have such slots.
std::unordered_map<const Renderer*, std::vector<bool>>& HighSlots() {
    static std::unordered_map<const Renderer*, std::vector<bool>> table;
    return table;
}
}  // namespace

// The table is keyed by address: an entry left behind could pass its flags to a later renderer
// built at the same address.
Renderer::~Renderer() {
    if (hasHighSlots_) HighSlots().erase(this);
}

void Renderer::SetSharedMaterials(std::vector<AssetRef<Material>> materials) {
    materials_ = std::move(materials);
    instanced_ = 0;
    if (hasHighSlots_) HighSlots().erase(this);
    hasHighSlots_ = false;
}

bool Renderer::Instanced(size_t slot) const {
    if (slot < kInlineSlots) return (instanced_ >> slot) & 1u;
    // Tested first because operator[] below would add an empty entry for a renderer that has none.
    if (!hasHighSlots_) return false;
    const std::vector<bool>& high = HighSlots()[this];
    return slot - kInlineSlots < high.size() && high[slot - kInlineSlots];
}

void Renderer::SetInstanced(size_t slot, bool on) {
    if (slot < kInlineSlots) {
        const uint64_t bit = uint64_t{1} << slot;
        instanced_ = on ? instanced_ | bit : instanced_ & ~bit;
        return;
    }
    std::vector<bool>& high = HighSlots()[this];
    hasHighSlots_ = true;
    // Slot 70 is index 6 here, so an empty vector grows to 7 flags, the new ones off.
    if (high.size() <= slot - kInlineSlots) high.resize(slot - kInlineSlots + 1, false);
    high[slot - kInlineSlots] = on;
}

bool Renderer::DrawsOnlyShared(const AssetRef<Material>& material) const {
    return materials_.size() == 1 && materials_[0] == material &&
           materials_[0].Name() == material.Name() && instanced_ == 0 && !hasHighSlots_;
}

Material* Renderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_[0].Get();
}

void Renderer::SetSharedMaterial(AssetRef<Material> material) {
    if (materials_.empty()) materials_.emplace_back();
    materials_[0] = std::move(material);
    // Without this, material() would take the shared asset for an own copy and let callers change
    // it for everyone.
    SetInstanced(0, false);
}

Material* Renderer::InstanceSlot(size_t slot) {
    if (slot >= materials_.size() || !materials_[slot]) return nullptr;
    if (!Instanced(slot)) {
        std::shared_ptr<Material> copy = materials_[slot]->Clone();
        // Read before the call below, whose arguments are evaluated in no fixed order: the move
        // could empty copy first.
        std::string name = copy->Name();
        materials_[slot].Set(std::move(name), std::move(copy));
        SetInstanced(slot, true);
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
    // Either may be absent, and then there is no list to leave.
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
    // The modulo keeps the product small enough for a float to hold a useful fraction. Serials 1,
    // 2 and 3 give about 0.618, 0.236 and 0.854.
    float s = static_cast<float>(serial.fetch_add(1) % 100000) * 0.61803398875f;
    phaseOffset_ = s - std::floor(s);
}

float SkinnedMeshRenderer::drawPhase() const {
    float p = animationPhase + phaseOffset_;
    return p - std::floor(p);
}

}  // namespace crowdrun
