#pragma once
// A pool of small pieces thrown out from a point: sparks at a gate, the pop of a knocked-out
// runner, confetti, coins. The pieces are copies of one `particle` template (scene roots,
// inactive), made a few per frame from the start of the level so that loading it stays
// quick; Emit wakes the next free ones and each frame moves them, spins
// them and shrinks them away, then puts them back to sleep. All pieces of a burst share the
// template's mesh and material, so they draw as one instanced batch whatever their tint, and
// once the pool is made nothing is allocated per frame. A full pool takes the oldest pieces.
#include <cstdint>
#include <vector>

#include "gameplay/effects/effect_random.h"
#include "platform/math/vec.h"
#include "platform/render/renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

namespace crowdrun {

class ParticleBurst : public Behaviour {
    CROWDRUN_COMPONENT(ParticleBurst)
public:
    Ref<GameObject> particle;  // template with a MeshRenderer
    int32_t poolSize = 64;
    float lifetime = 0.7f;  // seconds, each piece varies by ±25 %
    float speed = 6;        // outward, in the XZ plane
    float upSpeed = 5;      // upward at the start
    float gravity = -16;
    float drag = 0;             // fraction of the speed lost per second (confetti floats)
    float sway = 0;             // sideways flutter, units per second
    float size = 0.3f;          // the piece's scale at birth, times `shape`
    Vec3 shape{1, 1, 1};        // flat pieces (confetti, coins) are flat here
    float spin = 540;           // degrees per second
    float spread = 0.3f;        // radius of the birth area
    std::vector<Color> colors;  // a piece takes one at random; none: the template's own

    void Fields(FieldVisitor& v) override {
        v("particle", particle);
        v("poolSize", poolSize);
        v("lifetime", lifetime);
        v("speed", speed);
        v("upSpeed", upSpeed);
        v("gravity", gravity);
        v("drag", drag);
        v("sway", sway);
        v("size", size);
        v("shape", shape);
        v("spin", spin);
        v("spread", spread);
        v("colors", colors);
    }

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // Throws `count` pieces from `at`; `tint` (when given) colours them all instead of
    // `colors`. More than the pool holds is cut to the pool's size.
    void Emit(Vec3 at, int count);
    void Emit(Vec3 at, int count, Color tint);

    // Pieces made per frame until the pool is full.
    static constexpr int kWarmPerFrame = 16;

    int activeCount() const { return active_; }
    int pooled() const { return int(pieces_.size()); }

private:
    struct Piece {
        Ref<GameObject> object;
        Renderer* renderer = nullptr;  // valid while `object` lives
        Vec3 position;
        Vec3 velocity;
        Vec3 axis{0, 1, 0};
        float age = 0;
        float life = 0;  // 0: asleep
        float phase = 0;
    };
    void EmitOne(Vec3 at, const Color* tint);
    void Sleep(Piece& p);
    void Warm(int count);

    size_t capacity_ = 0;

    std::vector<Piece> pieces_;
    size_t next_ = 0;
    int active_ = 0;
    EffectRandom random_;
};

}  // namespace crowdrun
