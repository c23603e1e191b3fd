#pragma once
// Every component that sits on a scene object, grouped by its concrete type, so that a
// lookup by type ("the crowd controller", "the camera follow") looks only at components of
// the types it asks for, however many runners the scene holds.
//
// A component joins when it is put on an object (AddComponent, a scene load, Instantiate)
// and leaves when it is freed. Prefab templates and objects being built or destroyed are in
// it too; the engine's lookups filter them, as a walk over the scene would.
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace crowdrun {

class Component;

class ComponentIndex {
public:
    ComponentIndex() = delete;

    static void Add(Component& c);
    // Add for a copy of `original`, a component of the very same type: an indexed original
    // already knows the type's bucket.
    static void AddCopyOf(Component& c, const Component& original);
    static void Remove(Component& c);

    // Components whose type is T or derives from T, appended to `out`. Returns false (with
    // `out` unspecified) once more than `limit` would be listed.
    template <class T>
    static bool Collect(std::vector<Component*>& out, size_t limit);

private:
    struct Bucket {
        std::vector<Component*> items;
    };
    // Which buckets hold types that a query type matches; decided per bucket from one of its
    // components, the first time the bucket is seen holding any.
    struct Query {
        std::vector<uint32_t> matches;
        std::vector<uint32_t> undecided;  // empty whenever they were looked at
        size_t checked = 0;
    };
    template <class T>
    static Query& QueryFor() {
        static Query q;
        return q;
    }
    static uint32_t BucketFor(const std::type_info& type);
    static void Place(Component& c, uint32_t bucket);
    using Cast = bool (*)(Component*);
    static void Refresh(Query& q, Cast matches);
    static bool Gather(const Query& q, std::vector<Component*>& out, size_t limit);
    static std::vector<Bucket>& Buckets();
};

template <class T>
bool ComponentIndex::Collect(std::vector<Component*>& out, size_t limit) {
    Query& q = QueryFor<T>();
    Refresh(q, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
    return Gather(q, out, limit);
}

}  // namespace crowdrun
