#pragma once
// The render model's engine system: Engine::Current().System<RenderSystem>().
//
// Each frame, after the late updates, it advances the run cycles of the animated skinned
// renderers, builds a RenderFrame from the main camera, the enabled lights and every
// enabled renderer on an active object, and hands it to the installed backend. Until a
// backend is installed it uses a NullRenderer, so headless runs and tests need nothing; a
// backend that draws nothing gets the frame without its draw list, and the run cycles stand
// still while nothing draws.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_frame.h"
#include "platform/render/renderer.h"

namespace crowdrun {

class RenderSystem : public EngineSystem {
public:
    RenderSystem();
    ~RenderSystem() override;

    void LateUpdate() override;

    // Null puts a NullRenderer back.
    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& backend() { return *backend_; }
    // The installed backend if it is of type T.
    template <class T>
    T* BackendAs() {
        return dynamic_cast<T*>(backend_.get());
    }

    // Screen size in pixels; a backend sets it from its window. Until then a phone held
    // upright: 1080 x 1920. Sizes below 1 are raised to 1.
    static constexpr int kDefaultScreenWidth = 1080;
    static constexpr int kDefaultScreenHeight = 1920;
    void SetScreenSize(int width, int height);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

    Color ambientLight{0.4f, 0.4f, 0.45f, 1};

    // Builds the frame the backend would get now, without drawing it or advancing the run
    // cycles. LateUpdate uses it; benchmarks and tests may call it.
    const RenderFrame& BuildFrame();
    const RenderFrame& lastFrame() const { return frame_; }

    Camera* mainCamera() const;
    size_t rendererCount() const { return renderers_.size(); }

    // Registration, from the components' OnEnable / OnDisable.
    void Add(Renderer& r);
    void Remove(Renderer& r);
    void Add(Camera& c);
    void Remove(Camera& c);
    void Add(Light& l);
    void Remove(Light& l);

private:
    struct BatchKey {
        const Mesh* mesh;
        const Material* material;
        bool skinned;
        bool operator==(const BatchKey&) const = default;
    };
    struct BatchKeyHash {
        size_t operator()(const BatchKey& k) const;
    };
    struct Pending {
        uint32_t batch;
        DrawItem item;
    };

    void AdvanceAnimation(float dt);
    uint32_t BatchFor(const AssetRef<Mesh>& mesh, const AssetRefBase& material, bool skinned);
    void FillCamera(const Camera* cam);
    void FillFrameHeader();  // everything of the frame but its draw list
    void OrderBatches();

    std::unique_ptr<RenderBackend> backend_;
    int screenWidth_ = kDefaultScreenWidth;
    int screenHeight_ = kDefaultScreenHeight;
    uint64_t frameNumber_ = 0;
    RenderFrame frame_;
    std::shared_ptr<Material> fallback_;
    AssetRef<Material> fallbackRef_;

    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;

    // Scratch kept between frames so a build allocates nothing once warm.
    std::unordered_map<BatchKey, uint32_t, BatchKeyHash> batchIndex_;
    std::vector<Pending> pending_;
    std::vector<uint32_t> cursor_;
    std::vector<InstanceBatch> orderScratch_;
    BatchKey lastKey_{};
    uint32_t lastBatch_ = 0;
    bool hasLastKey_ = false;
};

}  // namespace crowdrun
