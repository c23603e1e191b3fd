/*
 * Stands in for a real backend: DrawScene records the counts, the screen size and the background
 * of a frame, and Capture turns the last size and colour into a plain texture.
 */
#include "platform/render/render_backend.h"

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/render/render_system.h"

namespace crowdrun {

void NullRenderer::BeginFrame() {
    if (!logged_) {
        Log::Info("null renderer: frames are counted, not drawn");
        logged_ = true;
    }
}

void NullRenderer::DrawScene(const RenderFrame& frame) {
    ++frames_;
    lastBatches_ = frame.batches.size();
    lastItems_ = frame.items.size();
    totalBatches_ += lastBatches_;
    totalItems_ += lastItems_;
    width_ = frame.screenWidth;
    height_ = frame.screenHeight;
    // Without a camera there is no background colour to take, so black is used.
    background_ = frame.camera.valid ? frame.camera.backgroundColor : Color::Black();
}

// The render system's current size wins over the recorded one, and the defaults apply if the
// result is not a valid texture size. The colour still comes from the last frame.
std::shared_ptr<Texture2D> NullRenderer::Capture() {
    int w = width_, h = height_;
    // Before the first frame, or after a resize, the screen is what the system says it is.
    if (Engine* e = Engine::TryCurrent()) {
        if (auto* r = e->FindSystem<RenderSystem>()) {
            w = r->screenWidth();
            h = r->screenHeight();
        }
    }
    if (!Texture2D::ValidSize(w, h)) {
        w = RenderSystem::kDefaultScreenWidth;
        h = RenderSystem::kDefaultScreenHeight;
    }
    auto shot = std::make_shared<Texture2D>(w, h, background_);
    shot->Apply();
    return shot;
}

}  // namespace crowdrun
