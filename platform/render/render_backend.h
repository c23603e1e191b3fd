#pragma once
// The seam between the render model and whatever puts pixels on a screen. The RenderSystem
// calls, once per frame after the late updates: BeginFrame(), DrawScene(frame), EndFrame().
// The frame and everything it points at is valid during DrawScene only; a backend that
// caches GPU copies keys them by the asset and watches Mesh::version() and
// Texture2D::version().
#include <cstdint>
#include <memory>

#include "platform/render/render_frame.h"
#include "platform/render/texture.h"

namespace crowdrun {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void BeginFrame() {}
    virtual void DrawScene(const RenderFrame& frame) = 0;
    virtual void EndFrame() {}
    // The last frame drawn, as a texture of the screen size (row 0 at the bottom).
    virtual std::shared_ptr<Texture2D> Capture() = 0;
    virtual const char* Name() const = 0;
    // False for a backend that draws nothing: the system then hands it the camera and the
    // screen of the frame without working out a draw list.
    virtual bool WantsDrawList() const { return true; }
};

// Headless: draws nothing. It counts the frames and what they held; no draw list is worked
// out for it, so its frames hold no batches or items (RenderSystem::BuildFrame still makes
// one on demand).
class NullRenderer : public RenderBackend {
public:
    void BeginFrame() override;
    void DrawScene(const RenderFrame& frame) override;
    // A texture of the last frame's screen size filled with its background colour.
    std::shared_ptr<Texture2D> Capture() override;
    const char* Name() const override { return "null"; }
    bool WantsDrawList() const override { return false; }

    uint64_t frames() const { return frames_; }
    size_t lastBatchCount() const { return lastBatches_; }
    size_t lastItemCount() const { return lastItems_; }
    uint64_t totalItems() const { return totalItems_; }
    uint64_t totalBatches() const { return totalBatches_; }

private:
    uint64_t frames_ = 0;
    size_t lastBatches_ = 0;
    size_t lastItems_ = 0;
    uint64_t totalItems_ = 0;
    uint64_t totalBatches_ = 0;
    int width_ = 0;
    int height_ = 0;
    Color background_ = Color::Black();
    bool logged_ = false;
};

}  // namespace crowdrun
