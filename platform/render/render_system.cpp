/*
 * Collects renderers, cameras and lights and turns them into one RenderFrame per late update,
 * which goes to the backend. BuildFrame gives every renderer and material pair a batch through
 * BatchFor, sorts the draw items by batch, then lets OrderBatches move transparent batches to the
 * end. The frame and the working lists are members reused from frame to frame, so the reference
 * BuildFrame returns shows the next frame once that is built. Registered objects are held as raw
 * pointers and must be removed before they are destroyed.
 */
#include "platform/render/render_system.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

namespace crowdrun {
namespace {

Mat4 LocalMatrix(const Transform& t) {
    return Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
}

// Multiplies each ancestor's matrix in from the left, up to the root, so the cost grows with the
// depth of the hierarchy.
Mat4 WorldMatrix(const Transform& t) {
    Mat4 m = LocalMatrix(t);
    for (const Transform* p = t.parent(); p; p = p->parent()) m = LocalMatrix(*p) * m;
    return m;
}

// Keeps the fractional part, also for negative phases: 1.25 gives 0.25 and -0.25 gives 0.75.
float Wrap01(float p) {
    return p - std::floor(p);
}

}  // namespace

size_t RenderSystem::BatchKeyHash::operator()(const BatchKey& k) const {
    size_t h = std::hash<const void*>()(k.mesh);
    h ^= std::hash<const void*>()(k.material) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h ^ static_cast<size_t>(k.skinned);
}

// Starting with a null renderer means `backend_` is never null. The fallback is unlit magenta, so
// it shows whatever the lights are; `fallbackRef_` wraps the same material in the form BatchFor
// takes.
RenderSystem::RenderSystem() : backend_(std::make_unique<NullRenderer>()) {
    fallback_ = std::make_shared<Material>(Color{1, 0, 1, 1}, MaterialShader::Unlit);
    fallback_->SetName("missing");
    fallbackRef_.Set("missing", fallback_);
}

// A renderer may outlive the system. With a stale slot, Add would take it for registered and
// ignore it.
RenderSystem::~RenderSystem() {
    for (Renderer* r : renderers_) r->renderSlot_ = -1;
}

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullRenderer>();
}

void RenderSystem::SetScreenSize(int width, int height) {
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

// Both the tagged search and the fallback go by the order in which cameras were added.
Camera* RenderSystem::mainCamera() const {
    for (Camera* c : cameras_)
        if (c->CompareTag("MainCamera")) return c;
    return cameras_.empty() ? nullptr : cameras_.front();
}

// A slot of 0 or more means already registered, so adding twice has no effect.
void RenderSystem::Add(Renderer& r) {
    if (r.renderSlot_ >= 0) return;
    r.renderSlot_ = static_cast<int32_t>(renderers_.size());
    renderers_.push_back(&r);
}

// Constant time: the last renderer fills the gap. Removing A from A, B, C leaves C, B, with C's
// slot now 0. This changes the order of the list, and with it the order in which batches are first
// met.
void RenderSystem::Remove(Renderer& r) {
    const auto slot = static_cast<size_t>(r.renderSlot_);
    if (r.renderSlot_ < 0 || slot >= renderers_.size() || renderers_[slot] != &r) return;
    Renderer* last = renderers_.back();
    renderers_[slot] = last;
    last->renderSlot_ = static_cast<int32_t>(slot);
    renderers_.pop_back();
    // Must come after the write to `last`, which is `r` itself when the last renderer is removed.
    r.renderSlot_ = -1;
}

void RenderSystem::Add(Camera& c) {
    if (std::find(cameras_.begin(), cameras_.end(), &c) == cameras_.end()) cameras_.push_back(&c);
}

// Erases in place instead of swapping, because mainCamera depends on the order.
void RenderSystem::Remove(Camera& c) {
    cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), &c), cameras_.end());
}

void RenderSystem::Add(Light& l) {
    if (std::find(lights_.begin(), lights_.end(), &l) == lights_.end()) lights_.push_back(&l);
}

void RenderSystem::Remove(Light& l) {
    lights_.erase(std::remove(lights_.begin(), lights_.end(), &l), lights_.end());
}

void RenderSystem::LateUpdate() {
    if (backend_->WantsDrawList()) {
        // Run cycles only matter to what is drawn; headless they stand still.
        AdvanceAnimation(Time::deltaTime());
        BuildFrame();
    } else {
        FillFrameHeader();
        // A BuildFrame call made on demand may have left batches and items here, which a backend
        // without a draw list would otherwise count.
        frame_.batches.clear();
        frame_.items.clear();
    }
    backend_->BeginFrame();
    backend_->DrawScene(frame_);
    backend_->EndFrame();
}

void RenderSystem::AdvanceAnimation(float dt) {
    if (dt <= 0) return;
    for (Renderer* r : renderers_) {
        if (!r->skinned()) continue;
        auto* s = static_cast<SkinnedMeshRenderer*>(r);
        // At phase 0.9 and speed 2, a step of 0.1 s reaches 1.1 and wraps to 0.1.
        if (s->animate) s->animationPhase = Wrap01(s->animationPhase + dt * s->animationSpeed);
    }
}

void RenderSystem::FillCamera(const Camera* cam) {
    CameraData& c = frame_.camera;
    // Reset first, so that without a camera the frame says invalid instead of keeping the previous
    // view.
    c = CameraData{};
    if (!cam) return;
    c.valid = true;
    c.view = cam->worldToCameraMatrix();
    c.projection = cam->projectionMatrix();
    c.viewProjection = c.projection * c.view;
    c.position = cam->transform().position();
    c.forward = cam->transform().forward();
    c.backgroundColor = cam->backgroundColor;
    c.nearClipPlane = cam->nearClipPlane;
    c.farClipPlane = cam->farClipPlane;
}

// Returns the index of the batch for this look, creating it on first use. `material` must refer to
// a Material, since the cast is unchecked. The key holds raw pointers; the batch's shared pointers
// keep both assets alive as long as the batch.
uint32_t RenderSystem::BatchFor(const AssetRef<Mesh>& mesh, const AssetRefBase& material,
                                bool skinned) {
    const auto* mat = static_cast<const Material*>(material.Untyped().get());
    BatchKey key{mesh.Get(), mat, skinned};
    // Crowds are long runs of renderers with the same look.
    if (hasLastKey_ && key == lastKey_) return lastBatch_;
    // The size before the push is the index the new batch will get, so map and list agree until
    // OrderBatches moves the batches.
    auto [it, inserted] =
        batchIndex_.try_emplace(key, static_cast<uint32_t>(frame_.batches.size()));
    if (inserted) {
        InstanceBatch b;
        b.mesh = mesh.Shared();
        b.material = std::static_pointer_cast<const Material>(material.Untyped());
        b.skinned = skinned;
        frame_.batches.push_back(std::move(b));
    }
    lastKey_ = key;
    lastBatch_ = it->second;
    hasLastKey_ = true;
    return it->second;
}

void RenderSystem::FillFrameHeader() {
    Engine* engine = Engine::TryCurrent();
    frame_.frameNumber = engine ? static_cast<uint64_t>(engine->time().frameCount) : 0;
    frame_.screenWidth = screenWidth_;
    frame_.screenHeight = screenHeight_;
    frame_.ambientLight = ambientLight;
    frame_.fallbackMaterial = fallback_;
    FillCamera(mainCamera());

    frame_.lights.clear();
    for (const Light* l : lights_)
        frame_.lights.push_back({l->transform().forward().Normalized(), l->color, l->intensity});
}

const RenderFrame& RenderSystem::BuildFrame() {
    FillFrameHeader();

    frame_.batches.clear();
    frame_.items.clear();
    batchIndex_.clear();
    pending_.clear();
    // Otherwise the first renderer could match the previous build's key and get an index into the
    // list just cleared.
    hasLastKey_ = false;

    // Local to one build, so parents that move between frames are read afresh. Only the latest
    // parent is remembered.
    const Transform* cachedParent = nullptr;
    Mat4 cachedParentWorld;
    for (Renderer* r : renderers_) {
        const AssetRef<Mesh>* mesh = r->DrawMesh();
        if (!mesh || !*mesh || mesh->Get()->indices.empty()) continue;

        const Transform& t = r->transform();
        const Transform* parent = t.parent();
        DrawItem item;
        if (!parent) {
            item.world = LocalMatrix(t);
        } else {
            // Runners share a parent, so its world matrix is worked out once per frame.
            if (parent != cachedParent) {
                cachedParent = parent;
                cachedParentWorld = WorldMatrix(*parent);
            }
            item.world = cachedParentWorld * LocalMatrix(t);
        }
        item.tint = r->tint_;
        const bool skinned = r->skinned();
        if (skinned) item.animationPhase = static_cast<const SkinnedMeshRenderer*>(r)->drawPhase();

        // Stays false when the renderer has no materials or only empty references; it then draws
        // once with the fallback.
        bool drew = false;
        for (const AssetRef<Material>& m : r->materials_) {
            if (!m) continue;
            pending_.push_back({BatchFor(*mesh, m, skinned), item});
            drew = true;
        }
        if (!drew) pending_.push_back({BatchFor(*mesh, fallbackRef_, skinned), item});
    }

    // Counting sort of the items by batch keeps each batch contiguous.
    cursor_.assign(frame_.batches.size(), 0);
    for (const Pending& p : pending_) ++frame_.batches[p.batch].itemCount;
    // Counts of 3 and 2 give first items 0 and 3. `cursor_` starts at the same values and advances
    // as items are placed, while `firstItem` stays put; items keep their order within a batch.
    uint32_t first = 0;
    for (size_t b = 0; b < frame_.batches.size(); ++b) {
        frame_.batches[b].firstItem = first;
        cursor_[b] = first;
        first += frame_.batches[b].itemCount;
    }
    frame_.items.resize(pending_.size());
    for (const Pending& p : pending_) frame_.items[cursor_[p.batch]++] = p.item;

    OrderBatches();
    return frame_;
}

// Runs after the items are placed: moving a batch takes its `firstItem` along, so the items need
// not move. Every batch has a material here, as BuildFrame skips empty references.
void RenderSystem::OrderBatches() {
    auto isTransparent = [](const InstanceBatch& b) { return b.material->isTransparent(); };
    if (std::none_of(frame_.batches.begin(), frame_.batches.end(), isTransparent)) return;
    // Stable, so each group keeps its first-met order.
    std::stable_partition(frame_.batches.begin(), frame_.batches.end(),
                          [&](const InstanceBatch& b) { return !isTransparent(b); });
    const Vec3 eye = frame_.camera.position;
    const Vec3 fwd = frame_.camera.forward;
    for (const InstanceBatch& b : frame_.batches) {
        if (!isTransparent(b)) continue;
        auto begin = frame_.items.begin() + b.firstItem;
        std::stable_sort(begin, begin + b.itemCount, [&](const DrawItem& x, const DrawItem& y) {
            // Compares depth along the view direction, not straight distance: with the eye at the
            // origin looking along +Z, an item at z = 10 comes before one at z = 4. Transparent
            // batches are not sorted against each other.
            return Dot(x.world.GetPosition() - eye, fwd) > Dot(y.world.GetPosition() - eye, fwd);
        });
    }
}

}  // namespace crowdrun
