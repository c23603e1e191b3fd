#include "platform/physics/physics_world.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <string>

#include "platform/log/log.h"
#include "platform/scene/guarded_call.h"

namespace crowdrun {

using physics_detail::Contact;
using physics_detail::WorldShape;

namespace {
// Push-out leaves this much overlap so a body at rest keeps touching what holds it.
constexpr float kRestingOverlap = 0.005f;
constexpr int kPushOutPasses = 4;
constexpr uint64_t kEmptyKey = 0;
constexpr uint64_t kDeadKey = ~uint64_t{0};

uint64_t PairKey(uint32_t lo, uint32_t hi) {
    return (uint64_t{lo} << 32) | hi;
}

// A float as an unsigned key of the same order; -0 and +0 are one key, as they compare equal.
uint32_t OrderedBits(float f) {
    if (f == 0) f = 0;
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

// Room for one more, grown by a quarter instead of doubled: a crowd of thousands would
// otherwise hold up to twice the proxies and list entries it uses.
template <class List>
void MakeRoomForOne(List& v) {
    if (v.size() == v.capacity()) v.reserve(v.size() + v.size() / 4 + 16);
}

// Stable radix sort by minZ: equal keys keep the order they came in, exactly as the
// insertion sort keeps them, in linear time however far the entries moved. The passes move
// small key-and-index pairs; each entry is moved once, at the end.
template <class Entry>
void RadixSortByMinZ(Entry* first, size_t n) {
    struct Key {
        uint32_t bits, index;
    };
    constexpr int kBits = 11;
    constexpr size_t kBuckets = size_t{1} << kBits;
    std::vector<Key> keys(n), scratch(n);
    for (size_t i = 0; i < n; ++i)
        keys[i] = {OrderedBits(first[i].box.minZ), static_cast<uint32_t>(i)};
    Key* from = keys.data();
    Key* to = scratch.data();
    bool moved = false;
    for (int shift = 0; shift < 32; shift += kBits) {
        std::array<size_t, kBuckets> count{};
        for (size_t i = 0; i < n; ++i) ++count[(from[i].bits >> shift) & (kBuckets - 1)];
        // A digit all keys share moves nothing.
        if (count[(from[0].bits >> shift) & (kBuckets - 1)] == n) continue;
        size_t sum = 0;
        for (size_t& c : count) {
            const size_t k = c;
            c = sum;
            sum += k;
        }
        for (size_t i = 0; i < n; ++i)
            to[count[(from[i].bits >> shift) & (kBuckets - 1)]++] = from[i];
        std::swap(from, to);
        moved = true;
    }
    if (!moved) return;
    // Entry i takes the one that stood at from[i].index: moved in place, cycle by cycle,
    // each index set to its own place once that place is filled.
    for (size_t i = 0; i < n; ++i) {
        if (from[i].index == i) continue;
        const Entry held = first[i];
        size_t j = i;
        for (;;) {
            const size_t k = from[j].index;
            from[j].index = static_cast<uint32_t>(j);
            if (k == i) {
                first[j] = held;
                break;
            }
            first[j] = first[k];
            j = k;
        }
    }
}
}  // namespace

// Open-addressing table of the pairs overlapping at the last step, keyed by their slots.
// Erased entries become tombstones so that a walk over the table may erase as it goes.
class PhysicsWorld::PairTable {
public:
    struct Entry {
        uint64_t key = kEmptyKey;
        uint32_t regLo = 0, regHi = 0;
        uint32_t stamp = 0;
        PairKind kind = PairKind::Trigger;
    };

    Entry& FindOrInsert(uint64_t key, bool& inserted) {
        if ((live_ + dead_ + 1) * 2 > entries_.size()) Rehash();
        size_t i = Hash(key);
        Entry* reuse = nullptr;
        for (;; i = (i + 1) & mask_) {
            Entry& e = entries_[i];
            if (e.key == key) {
                inserted = false;
                return e;
            }
            if (e.key == kDeadKey) {
                if (!reuse) reuse = &e;
                continue;
            }
            if (e.key == kEmptyKey) {
                Entry& slot = reuse ? *reuse : e;
                if (reuse) --dead_;
                slot = Entry{};
                slot.key = key;
                ++live_;
                inserted = true;
                return slot;
            }
        }
    }

    template <class F>
    void EraseIf(F&& erase) {
        for (Entry& e : entries_) {
            if (e.key == kEmptyKey || e.key == kDeadKey) continue;
            if (erase(e)) {
                e.key = kDeadKey;
                --live_;
                ++dead_;
            }
        }
    }

    size_t size() const { return live_; }

private:
    size_t Hash(uint64_t key) const {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    void Rehash() {
        size_t cap = 64;
        while (cap < live_ * 4) cap *= 2;
        std::vector<Entry> old;
        old.swap(entries_);
        entries_.assign(cap, Entry{});
        mask_ = cap - 1;
        shift_ = 64;
        for (size_t c = cap; c > 1; c >>= 1) --shift_;
        dead_ = 0;
        for (const Entry& e : old) {
            if (e.key == kEmptyKey || e.key == kDeadKey) continue;
            size_t i = Hash(e.key);
            while (entries_[i].key != kEmptyKey) i = (i + 1) & mask_;
            entries_[i] = e;
        }
    }

    std::vector<Entry> entries_;
    size_t mask_ = 0;
    int shift_ = 64;
    size_t live_ = 0;
    size_t dead_ = 0;
};

PhysicsWorld::PhysicsWorld() : pairs_(std::make_unique<PairTable>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Objects normally go first; anything still registered must not point at a dead world.
    for (Proxy& p : proxies_) {
        if (p.collider) {
            p.collider->world_ = nullptr;
            p.collider->slot_ = -1;
            p.collider->registration_ = 0;
        }
    }
    for (Rigidbody* b : bodies_) {
        b->world_ = nullptr;
        b->index_ = -1;
    }
}

size_t PhysicsWorld::overlapCount() const {
    return pairs_->size();
}

// [SECTION] Registration

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.world_) return;
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(proxies_.size());
        MakeRoomForOne(proxies_);
        MakeRoomForOne(placeOf_);
        proxies_.push_back(Proxy{});
        placeOf_.push_back(0);
    }
    if (nextRegistration_ == 0) nextRegistration_ = 1;
    Proxy& p = proxies_[slot];
    p = Proxy{};
    p.collider = &c;
    p.transform = &c.transform();
    p.registration = nextRegistration_++;
    c.world_ = this;
    c.slot_ = static_cast<int32_t>(slot);
    c.registration_ = p.registration;
    MakeRoomForOne(order_);
    placeOf_[slot] = static_cast<uint32_t>(order_.size());
    order_.push_back({SweepBox{0, 0, 0, 0, 0, 0, kSitsOut}, slot});
    ++colliderCount_;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    if (c.world_ != this) return;
    Proxy& p = proxies_[static_cast<size_t>(c.slot_)];
    p.collider = nullptr;
    p.registration = 0;
    p.live = false;
    // The slot stays taken until the next step has dropped it from the sorted list.
    deadSlots_.push_back(static_cast<uint32_t>(c.slot_));
    c.world_ = nullptr;
    c.slot_ = -1;
    c.registration_ = 0;
    --colliderCount_;
}

void PhysicsWorld::AddBody(Rigidbody& b) {
    if (b.world_) return;
    b.world_ = this;
    b.index_ = static_cast<int32_t>(bodies_.size());
    bodies_.push_back(&b);
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
    if (b.world_ != this) return;
    size_t i = static_cast<size_t>(b.index_);
    bodies_[i] = bodies_.back();
    bodies_[i]->index_ = static_cast<int32_t>(i);
    bodies_.pop_back();
    b.world_ = nullptr;
    b.index_ = -1;
}

// [SECTION] The step

void PhysicsWorld::FixedStep(float fixedDt) {
    if (stepping_) {
        Log::Error("PhysicsWorld: a fixed step was asked for during a physics callback; skipped");
        return;
    }
    stepping_ = true;
    if (++stamp_ == 0) stamp_ = 1;
    Compact();
    MoveBodies(fixedDt);
    UpdateShapes();
    PushOut();
    SortProxies();
    Sweep();
    CollectExits();
    Deliver();
    stepping_ = false;
}

void PhysicsWorld::Compact() {
    if (deadSlots_.empty()) return;
    size_t out = 0, sortedOut = 0;
    for (size_t i = 0; i < order_.size(); ++i) {
        if (!proxies_[order_[i].slot].collider) continue;
        if (i < sortedCount_) ++sortedOut;
        order_[out++] = order_[i];
    }
    order_.resize(out);
    sortedCount_ = sortedOut;
    TrackPlaces();
    freeSlots_.insert(freeSlots_.end(), deadSlots_.begin(), deadSlots_.end());
    deadSlots_.clear();
}

void PhysicsWorld::TrackPlaces() {
    for (size_t i = 0; i < order_.size(); ++i) placeOf_[order_[i].slot] = static_cast<uint32_t>(i);
}

int32_t PhysicsWorld::FindBody(const Transform* t) const {
    auto it = std::lower_bound(bodyByTransform_.begin(), bodyByTransform_.end(), t,
                               [](const auto& e, const Transform* k) { return e.first < k; });
    return it != bodyByTransform_.end() && it->first == t ? it->second : -1;
}

void PhysicsWorld::MoveBodies(float dt) {
    stepBodies_.clear();
    bodyByTransform_.clear();
    for (Rigidbody* b : bodies_) {
        if (b->IsBeingDestroyed()) continue;
        Transform& t = b->transform();
        Vec3 velocity = b->isKinematic ? Vec3{} : b->velocity;
        if (b->hasPendingMove_) {
            b->hasPendingMove_ = false;
            if (b->isKinematic && dt > 0) velocity = (b->pendingPosition_ - t.position()) / dt;
            t.SetPosition(b->pendingPosition_);
        } else if (!b->isKinematic) {
            if (b->useGravity) b->velocity += gravity * dt;
            velocity = b->velocity;
            t.SetPosition(t.position() + velocity * dt);
        }
        int32_t index = static_cast<int32_t>(stepBodies_.size());
        stepBodies_.push_back({b, velocity, !b->isKinematic});
        bodyByTransform_.emplace_back(&t, index);
    }
    // Stable, so that an object with two bodies (one per object is the rule) is still found.
    std::stable_sort(bodyByTransform_.begin(), bodyByTransform_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Inline: both run for every collider and step.
inline PhysicsWorld::Link PhysicsWorld::Link::Of(const Transform& t) {
    const Quat r = t.localRotation();
    const Vec3 s = t.localScale();
    const bool rotated = r.x != 0 || r.y != 0 || r.z != 0;
    return {t.localPosition(), s, r, rotated, !rotated && s.x == 1 && s.y == 1 && s.z == 1};
}

void PhysicsWorld::ApplyLink(const Link& l, bool sphere, Vec3& point, Quat& rotation, Vec3& scale) {
    point = Scale(l.scale, point);
    if (l.rotated) {
        point = l.rotation * point;
        if (!sphere) rotation = l.rotation * rotation;
    }
    point += l.position;
    scale = Scale(l.scale, scale);
}

void PhysicsWorld::LoadChain(const Transform* parent, bool anyBody) {
    chainOf_ = parent;
    chain_.clear();
    chainBody_ = -1;
    chainPlain_ = true;
    for (const Transform* t = parent; t; t = t->parent()) {
        if (anyBody && chainBody_ < 0) chainBody_ = FindBody(t);
        chain_.push_back(Link::Of(*t));
        chainPlain_ = chainPlain_ && chain_.back().plain;
    }
}

void PhysicsWorld::UpdateShapes() {
    chainOf_ = nullptr;
    solidStatics_.clear();
    dynamicColliders_.resize(stepBodies_.size());
    for (auto& list : dynamicColliders_) list.clear();
    const bool anyBody = !bodyByTransform_.empty();
    const Transform* firstBody = anyBody ? bodyByTransform_.front().first : nullptr;
    const Transform* lastBody = anyBody ? bodyByTransform_.back().first : nullptr;
    // By slot rather than by sorted order: slots follow creation, and so does the heap.
    // The walk is pointer chasing into two objects per collider, each spanning two cache
    // lines; fetching far enough ahead keeps the loop from waiting on memory.
    constexpr size_t kAhead = 16;
    const size_t count = proxies_.size();
    for (size_t slot = 0; slot < count; ++slot) {
        if (slot + kAhead < count) {
            const Proxy& ahead = proxies_[slot + kAhead];
            const char* c = reinterpret_cast<const char*>(ahead.collider);
            const char* t = reinterpret_cast<const char*>(ahead.transform);
            if (c) {
                __builtin_prefetch(&order_[placeOf_[slot + kAhead]], 1);
                __builtin_prefetch(c + 24);
                __builtin_prefetch(c + 100);
                __builtin_prefetch(t + 56);
                __builtin_prefetch(t + 100);
            }
        }
        Proxy& p = proxies_[slot];
        p.live = false;
        if (!p.collider) continue;
        // Written in place in the sorted list, which is small enough to stay in cache.
        SweepBox& box = order_[placeOf_[slot]].box;
        box.body = kSitsOut;
        Collider& c = *p.collider;
        if (c.IsBeingDestroyed()) continue;
        const bool sphere = c.shape_ == Collider::Shape::Sphere;
        Vec3 size;
        if (sphere) {
            auto& s = static_cast<SphereCollider&>(c);
            if (s.radius < 0) c.ClampSize();
            size = {s.radius, s.radius, s.radius};
        } else {
            auto& b = static_cast<BoxCollider&>(c);
            if (b.size.x < 0 || b.size.y < 0 || b.size.z < 0) c.ClampSize();
            size = b.size;
        }
        // The collider's own transform, then its parent's chain: runners share their parent,
        // so the chain (and the body found on it) is read once per parent and step.
        const Transform& own = *p.transform;
        int32_t body = anyBody && &own >= firstBody && &own <= lastBody ? FindBody(&own) : -1;
        const Transform* parent = own.parent();
        if (parent) {
            if (parent != chainOf_) LoadChain(parent, anyBody);
            if (body < 0) body = chainBody_;
        }
        // Most links only move (runners, the crowd root): scaling by one changes no bit, so
        // the products are left out and the sums stay exactly those of the full form.
        const Link self = Link::Of(own);
        Vec3 point = c.center;
        if (!sphere && self.plain && (!parent || chainPlain_)) {
            point += self.position;
            if (parent)
                for (const Link& l : chain_) point += l.position;
            physics_detail::MakePlainBox(size, point, p.shape);
        } else {
            Vec3 scale{1, 1, 1};
            Quat rotation;
            if (self.plain)
                point += self.position;
            else
                ApplyLink(self, sphere, point, rotation, scale);
            if (parent) {
                for (const Link& l : chain_) {
                    if (l.plain)
                        point += l.position;
                    else
                        ApplyLink(l, sphere, point, rotation, scale);
                }
            }
            physics_detail::MakeWorldShape(sphere, size, point, rotation, scale, p.shape);
        }
        const WorldShape& w = p.shape;
        // A shape of no volume still keeps its place in the sorted list.
        box = {w.min.z, w.max.z, w.min.x, w.max.x, w.min.y, w.max.y, kSitsOut};
        if (!w.solidVolume) continue;
        p.live = true;
        p.body = body;
        p.trigger = c.isTrigger;
        box.body = body;
        if (body < 0) {
            if (!p.trigger) solidStatics_.push_back(static_cast<uint32_t>(slot));
        } else if (stepBodies_[static_cast<size_t>(body)].dynamic) {
            dynamicColliders_[static_cast<size_t>(body)].push_back(static_cast<uint32_t>(slot));
        }
    }
}

void PhysicsWorld::PushOut() {
    if (solidStatics_.empty()) return;
    for (size_t b = 0; b < stepBodies_.size(); ++b) {
        auto& own = dynamicColliders_[b];
        if (own.empty()) continue;
        StepBody& sb = stepBodies_[b];
        for (int pass = 0; pass < kPushOutPasses; ++pass) {
            Contact deepest;
            deepest.depth = kRestingOverlap;
            bool found = false;
            for (uint32_t a : own) {
                const Proxy& pa = proxies_[a];
                if (pa.trigger) continue;
                for (uint32_t s : solidStatics_) {
                    Contact c;
                    if (physics_detail::Penetration(pa.shape, proxies_[s].shape, c) &&
                        c.depth > deepest.depth) {
                        deepest = c;
                        found = true;
                    }
                }
            }
            if (!found) break;
            Vec3 delta = deepest.normal * (deepest.depth - kRestingOverlap);
            Transform& t = sb.body->transform();
            t.SetPosition(t.position() + delta);
            for (uint32_t a : own) {
                WorldShape& s = proxies_[a].shape;
                s.min += delta;
                s.max += delta;
                s.center += delta;
                SweepBox& box = order_[placeOf_[a]].box;
                box = {s.min.z, s.max.z, s.min.x, s.max.x, s.min.y, s.max.y, box.body};
            }
            // Stop moving into the surface; sliding along it is kept.
            float into = Dot(sb.body->velocity, deepest.normal);
            if (into < 0) sb.body->velocity -= deepest.normal * into;
        }
    }
}

void PhysicsWorld::SortProxies() {
    auto less = [](const SortEntry& a, const SortEntry& b) { return a.box.minZ < b.box.minZ; };
    // Insertion sort of the part sorted last step: it moved little. A budget keeps a
    // crowd shuffling in formation, or a teleport of many colliders, from going quadratic;
    // past it a radix sort finishes the job, and the next steps start with it.
    const size_t n = std::min(sortedCount_, order_.size());
    bool sorted = n < 2;
    bool moved = false;
    if (!sorted && radixSteps_ > 0) {
        --radixSteps_;
    } else if (!sorted) {
        size_t budget = 2 * n + 1024;
        sorted = true;
        for (size_t i = 1; i < n && sorted; ++i) {
            if (!(order_[i].box.minZ < order_[i - 1].box.minZ)) continue;
            moved = true;
            SortEntry key = order_[i];
            size_t j = i;
            while (j > 0 && order_[j - 1].box.minZ > key.box.minZ) {
                order_[j] = order_[j - 1];
                --j;
                if (--budget == 0) {
                    sorted = false;
                    break;
                }
            }
            order_[j] = key;
        }
        if (!sorted) radixSteps_ = kRadixSteps;
    }
    // Its buffers are made for the sort and given back: the step keeps no second copy.
    if (!sorted) {
        RadixSortByMinZ(order_.data(), n);
        moved = true;
    }
    // Newcomers since the last step: sorted among themselves, then merged in.
    if (n < order_.size()) {
        std::sort(order_.begin() + static_cast<std::ptrdiff_t>(n), order_.end(), less);
        std::inplace_merge(order_.begin(), order_.begin() + static_cast<std::ptrdiff_t>(n),
                           order_.end(), less);
        moved = true;
    }
    sortedCount_ = order_.size();
    if (moved) TrackPlaces();
}

// Tests the entry at place `at` against one list of open entries, dropping those the sweep
// has left behind for good. Kept on raw pointers: it runs once per collider and list.
inline void PhysicsWorld::Scan(std::vector<uint32_t>& active, uint32_t at) {
    const SortEntry* entries = order_.data();
    const SweepBox s = entries[at].box;
    uint32_t* list = active.data();
    size_t n = active.size();
    for (size_t i = 0; i < n;) {
        const SweepBox& o = entries[list[i]].box;
        if (o.maxZ < s.minZ) {
            list[i] = list[--n];
            continue;
        }
        if (s.minX <= o.maxX && o.minX <= s.maxX && s.minY <= o.maxY && o.minY <= s.maxY)
            Touch(entries[at].slot, entries[list[i]].slot);
        ++i;
    }
    active.resize(n);
}

void PhysicsWorld::Sweep() {
    activeStatic_.clear();
    for (int32_t b : bodiesWithActive_) activeByBody_[static_cast<size_t>(b)].clear();
    bodiesWithActive_.clear();
    activeByBody_.resize(stepBodies_.size());
    bodyListed_.assign(stepBodies_.size(), 0);
    const SortEntry* entries = order_.data();
    const uint32_t total = static_cast<uint32_t>(order_.size());
    for (uint32_t at = 0; at < total; ++at) {
        const int32_t body = entries[at].box.body;
        if (body == kSitsOut) continue;
        if (body >= 0) Scan(activeStatic_, at);
        // Colliders of other bodies only: the entry's own body is never scanned.
        for (size_t k = 0; k < bodiesWithActive_.size();) {
            int32_t b = bodiesWithActive_[k];
            auto& list = activeByBody_[static_cast<size_t>(b)];
            if (b != body) Scan(list, at);
            if (list.empty()) {
                bodyListed_[static_cast<size_t>(b)] = 0;
                bodiesWithActive_[k] = bodiesWithActive_.back();
                bodiesWithActive_.pop_back();
                continue;
            }
            ++k;
        }
        if (body < 0) {
            activeStatic_.push_back(at);
        } else {
            const size_t b = static_cast<size_t>(body);
            activeByBody_[b].push_back(at);
            if (!bodyListed_[b]) {
                bodyListed_[b] = 1;
                bodiesWithActive_.push_back(body);
            }
        }
    }
}

void PhysicsWorld::Touch(uint32_t a, uint32_t b) {
    // The boxes touch; a sphere on either side needs the exact test.
    const WorldShape& sa = proxies_[a].shape;
    const WorldShape& sb = proxies_[b].shape;
    if ((sa.sphere || sb.sphere) && !physics_detail::Overlaps(sa, sb)) return;
    Report(a, b);
}

void PhysicsWorld::Report(uint32_t a, uint32_t b) {
    const uint32_t lo = std::min(a, b), hi = std::max(a, b);
    const Proxy& pl = proxies_[lo];
    const Proxy& ph = proxies_[hi];
    const PairKind kind = pl.trigger || ph.trigger ? PairKind::Trigger : PairKind::Solid;
    bool inserted = false;
    PairTable::Entry& e = pairs_->FindOrInsert(PairKey(lo, hi), inserted);
    const bool same =
        !inserted && e.regLo == pl.registration && e.regHi == ph.registration && e.kind == kind;
    e.stamp = stamp_;
    if (same) return;
    e.regLo = pl.registration;
    e.regHi = ph.registration;
    e.kind = kind;
    // Side A is the collider that joined the world first; it is served first.
    const bool loFirst = pl.registration < ph.registration;
    const uint32_t sa = loFirst ? lo : hi, sb = loFirst ? hi : lo;
    const Proxy& pa = proxies_[sa];
    const Proxy& pb = proxies_[sb];
    RawEvent ev{};
    ev.slotA = sa;
    ev.slotB = sb;
    ev.regA = pa.registration;
    ev.regB = pb.registration;
    ev.bodyA = pa.body;
    ev.bodyB = pb.body;
    if (kind == PairKind::Trigger) {
        ev.kind = EventKind::TriggerEnter;
    } else {
        ev.kind = EventKind::CollisionEnter;
        Contact c;
        if (physics_detail::Penetration(pa.shape, pb.shape, c)) {
            ev.hasContact = true;
            ev.point = c.point;
            ev.normal = c.normal;
        }
        auto velocityOf = [&](int32_t body) {
            return body < 0 ? Vec3{} : stepBodies_[static_cast<size_t>(body)].velocity;
        };
        ev.relativeVelocity = velocityOf(pa.body) - velocityOf(pb.body);
    }
    events_.push_back(ev);
}

void PhysicsWorld::CollectExits() {
    auto stillHere = [&](uint32_t slot, uint32_t registration) {
        const Proxy& p = proxies_[slot];
        return p.collider && p.registration == registration && !p.collider->IsBeingDestroyed();
    };
    pairs_->EraseIf([&](const PairTable::Entry& e) {
        if (e.stamp == stamp_) return false;
        const uint32_t lo = static_cast<uint32_t>(e.key >> 32);
        const uint32_t hi = static_cast<uint32_t>(e.key);
        // Colliders that left the world end their overlaps without a word.
        if (e.kind == PairKind::Trigger && stillHere(lo, e.regLo) && stillHere(hi, e.regHi)) {
            const bool loFirst = e.regLo < e.regHi;
            RawEvent ev{};
            ev.kind = EventKind::TriggerExit;
            ev.slotA = loFirst ? lo : hi;
            ev.slotB = loFirst ? hi : lo;
            ev.regA = loFirst ? e.regLo : e.regHi;
            ev.regB = loFirst ? e.regHi : e.regLo;
            ev.bodyA = ev.bodyB = -1;
            events_.push_back(ev);
        }
        return true;
    });
}

// [SECTION] Delivery

void PhysicsWorld::Deliver() {
    if (events_.empty()) return;
    struct Pending {
        RawEvent raw;
        Ref<Collider> a, b;
        Ref<Rigidbody> bodyA, bodyB;
    };
    auto bodyRef = [&](int32_t body) {
        return body < 0 ? Ref<Rigidbody>()
                        : Ref<Rigidbody>(stepBodies_[static_cast<size_t>(body)].body);
    };
    // Enters were found first, exits after; deliver in that order.
    std::vector<Pending> pending;
    pending.reserve(events_.size());
    for (const RawEvent& ev : events_)
        pending.push_back({ev, Ref<Collider>(proxies_[ev.slotA].collider),
                           Ref<Collider>(proxies_[ev.slotB].collider), bodyRef(ev.bodyA),
                           bodyRef(ev.bodyB)});
    events_.clear();

    auto takesPart = [this](const Ref<Collider>& ref, uint32_t registration) {
        const Collider* c = ref.Get();
        return c && c->world_ == this && c->registration_ == registration && !c->IsBeingDestroyed();
    };
    std::vector<Ref<Component>> receivers;
    for (Pending& ev : pending) {
        for (int side = 0; side < 2; ++side) {
            if (!takesPart(ev.a, ev.raw.regA) || !takesPart(ev.b, ev.raw.regB)) break;
            Collider& self = side == 0 ? *ev.a.Get() : *ev.b.Get();
            Collider& other = side == 0 ? *ev.b.Get() : *ev.a.Get();
            GameObject& go = self.gameObject();
            receivers.clear();
            for (const auto& c : go.components()) receivers.emplace_back(c.get());
            Collision collision;
            if (ev.raw.kind == EventKind::CollisionEnter) {
                const float sign = side == 0 ? 1.0f : -1.0f;
                collision.collider = &other;
                collision.gameObject = &other.gameObject();
                collision.rigidbody = (side == 0 ? ev.bodyB : ev.bodyA).Get();
                if (ev.raw.hasContact)
                    collision.contacts.push_back(
                        {ev.raw.point, ev.raw.normal * sign, &self, &other});
                collision.relativeVelocity = ev.raw.relativeVelocity * sign;
            }
            bool dropped = false;
            for (const Ref<Component>& r : receivers) {
                // A callback may have ended the overlap or destroyed anything.
                if (!takesPart(ev.a, ev.raw.regA) || !takesPart(ev.b, ev.raw.regB)) {
                    dropped = true;
                    break;
                }
                Component* c = r.Get();
                if (!c || c->IsBeingDestroyed()) continue;
                const char* hook = ev.raw.kind == EventKind::TriggerEnter  ? "OnTriggerEnter"
                                   : ev.raw.kind == EventKind::TriggerExit ? "OnTriggerExit"
                                                                           : "OnCollisionEnter";
                // The hook may take its own component down; the message names it while it can.
                auto describe = [&] {
                    const Component* still = r.Get();
                    return std::string("exception in ") +
                           (still ? still->TypeName() : "component") + "." + hook;
                };
                GuardedCall(describe, [&] {
                    switch (ev.raw.kind) {
                        case EventKind::TriggerEnter:
                            c->OnTriggerEnter(other);
                            break;
                        case EventKind::TriggerExit:
                            c->OnTriggerExit(other);
                            break;
                        case EventKind::CollisionEnter:
                            c->OnCollisionEnter(collision);
                            break;
                    }
                });
            }
            if (dropped) break;
        }
    }
}

}  // namespace crowdrun
