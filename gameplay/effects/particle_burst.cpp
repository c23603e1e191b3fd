/*
 * Throws pooled pieces outward from a point and moves them by hand each frame, without physics
 * bodies. OnCreate makes the first batch and OnUpdate tops the pool up until it reaches its
 * capacity. Emit hands pieces out in turn through EmitOne, and OnUpdate ages them until Sleep puts
 * them away. A life above 0 marks a piece as awake, and active_ has to match the number of such
 * pieces, because OnUpdate stops early when it is 0.
 */
#include "gameplay/effects/particle_burst.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

namespace crowdrun {

void ParticleBurst::OnCreate() {
    if (!particle) {
        Log::Error("ParticleBurst on " + transform().Path() + ": no particle template set");
        return;
    }
    capacity_ = size_t(std::clamp(poolSize, 0, 4096));
    pieces_.reserve(capacity_);  // the only allocation of the list
    // Seeded from the object's name, so two bursts of one scene do not throw alike.
    uint64_t seed = 1469598103934665603ull;
    // The same name gives the same seed. The cast keeps a negative char from spreading its sign
    // over the upper bits.
    for (char c : gameObject().name()) seed = (seed ^ uint8_t(c)) * 1099511628211ull;
    random_ = EffectRandom(seed);
    Warm(kWarmPerFrame);
}

void ParticleBurst::Warm(int count) {
    if (!particle) return;
    for (int i = 0; i < count && pieces_.size() < capacity_; ++i) {
        GameObject* copy = Instantiate(*particle);
        copy->SetActive(false);
        Piece& p = pieces_.emplace_back();
        p.object = copy;
        p.renderer = copy->GetComponent<Renderer>();
    }
}

void ParticleBurst::OnDestroy() {
    // The pieces are scene roots of the same scene; they go with it, or now with their burst.
    for (Piece& p : pieces_)
        if (GameObject* obj = p.object.Get()) Destroy(obj);
    pieces_.clear();
    active_ = 0;
}

void ParticleBurst::Emit(Vec3 at, int count) {
    // While the pool is still filling, the count is cut to the pieces made so far.
    for (int i = 0; i < std::min<int>(count, int(pieces_.size())); ++i) EmitOne(at, nullptr);
}

void ParticleBurst::Emit(Vec3 at, int count, Color tint) {
    for (int i = 0; i < std::min<int>(count, int(pieces_.size())); ++i) EmitOne(at, &tint);
}

void ParticleBurst::EmitOne(Vec3 at, const Color* tint) {
    if (pieces_.empty()) return;
    Piece& p = pieces_[next_];
    next_ = (next_ + 1) % pieces_.size();
    GameObject* obj = p.object.Get();
    if (!obj) return;
    // A piece taken over in flight is already counted, so only a sleeping one adds to active_.
    if (p.life <= 0) ++active_;
    const float angle = random_.Range(0, 6.2831853f);
    const float radius = random_.Range(0, spread);
    const float out = speed * random_.Range(0.4f, 1.0f);
    // One angle serves both place and velocity, so each piece flies away from the centre.
    p.position = at + Vec3{std::cos(angle) * radius, 0, std::sin(angle) * radius};
    p.velocity =
        Vec3{std::cos(angle) * out, upSpeed * random_.Range(0.6f, 1.2f), std::sin(angle) * out};
    p.axis = Vec3{random_.Range(-1, 1), random_.Range(-1, 1), random_.Range(-1, 1)};
    // An axis this short has no usable direction to normalize.
    if (p.axis.Length() < 1e-3f) p.axis = Vec3{0, 1, 0};
    p.axis = p.axis.Normalized();
    p.age = 0;
    // The floor keeps life above 0 even with a lifetime of 0; otherwise the piece would read as
    // asleep.
    p.life = std::max(0.05f, lifetime * random_.Range(0.75f, 1.25f));
    p.phase = random_.Range(0, 6.2831853f);
    if (p.renderer) {
        if (tint) {
            p.renderer->SetTint(*tint);
        } else if (!colors.empty()) {
            // The cap keeps the index in range should the draw come out at the upper end.
            const size_t pick =
                std::min(colors.size() - 1, size_t(random_.Range(0, float(colors.size()))));
            p.renderer->SetTint(colors[pick]);
        }
    }
    Transform& t = obj->transform();
    t.SetLocalPosition(p.position);
    t.SetLocalScale(shape * size);
    obj->SetActive(true);
}

// Only for a piece that is awake; a second call would count it off twice.
void ParticleBurst::Sleep(Piece& p) {
    p.life = 0;
    --active_;
    if (GameObject* obj = p.object.Get()) obj->SetActive(false);
}

void ParticleBurst::OnUpdate() {
    // Comes before the early return, so the pool fills even while nothing flies.
    if (pieces_.size() < capacity_) Warm(kWarmPerFrame);
    if (active_ == 0) return;
    const float dt = Time::deltaTime();
    // Held at 0 or above, or a long frame would reverse the motion: drag 4 over 0.5 s would give
    // -1.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (Piece& p : pieces_) {
        if (p.life <= 0) continue;
        GameObject* obj = p.object.Get();
        p.age += dt;
        if (!obj || p.age >= p.life) {
            Sleep(p);
            continue;
        }
        p.velocity.y += gravity * dt;
        p.velocity = p.velocity * keep;
        p.position = p.position + p.velocity * dt;
        if (sway != 0) p.position.x += std::sin(p.phase + p.age * 9.0f) * sway * dt;
        // Full size for the first half of its life, then it shrinks away.
        const float u = p.age / p.life;
        // At three quarters of its life a piece is at half size, 0.15 for a size of 0.3.
        const float s = size * (u < 0.5f ? 1.0f : 1.0f - (u - 0.5f) * 2.0f);
        Transform& t = obj->transform();
        t.SetLocalPosition(p.position);
        t.SetLocalRotation(Quat::AngleAxis(spin * p.age + p.phase * 57.3f, p.axis));
        t.SetLocalScale(shape * s);
    }
}

}  // namespace crowdrun
