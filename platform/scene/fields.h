#pragma once
// Field declarations. Each component lists its scene-data fields once:
//
//     void Fields(FieldVisitor& v) override {
//         v("speed", speed);
//         v("winPanel", winPanel);      // Ref<GameObject>, written as a path in scene files
//         v("skins", skins);            // std::vector<AssetRef<Material>>
//     }
//
// The same declaration serves scene files, prefab overrides and Instantiate's copy, so a
// field that is not declared is not scene data: clones start it from its default.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/math/vec.h"
#include "platform/scene/asset.h"
#include "platform/scene/object.h"

namespace crowdrun {

class FieldVisitor;

enum class FieldKind {
    Bool,
    Int,
    Int64,
    Float,
    String,
    Vec2,
    Vec3,
    Color,
    Ref,
    Asset,
    List,
    Struct
};

const char* FieldKindName(FieldKind kind);

struct FieldInfo;

// What a Ref field may point at: accepts() tells whether an object fits the declared type.
struct RefTypeInfo {
    const char* typeName;
    bool isGameObject;
    bool (*accepts)(Object*);
};

struct ListOps {
    size_t (*size)(void* list);
    void (*resize)(void* list, size_t n);
    FieldInfo (*element)(void* list, size_t i);
    // Copies a whole list of the same type at once; null where elements may hold references
    // (which a copy may have to retarget one by one).
    void (*assign)(void* list, const void* from);
};

struct StructOps {
    const char* typeName;
    void (*visit)(void* value, FieldVisitor& v);
};

struct FieldInfo {
    const char* name = "";
    FieldKind kind = FieldKind::Int;
    void* ptr = nullptr;
    const RefTypeInfo* ref = nullptr;      // Ref
    const char* assetKind = nullptr;       // Asset
    const ListOps* list = nullptr;         // List
    const StructOps* structOps = nullptr;  // Struct
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Visit(const FieldInfo& field) = 0;

    template <class T>
    void operator()(const char* name, T& value);
};

namespace fields_detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<AssetRef<T>> : std::true_type {};

template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) {
    t.Fields(v);
};

}  // namespace fields_detail

class GameObject;

template <class T>
FieldInfo MakeField(const char* name, T& value);

template <class T>
const RefTypeInfo* RefTypeOf() {
    static const RefTypeInfo info{
        T::kTypeName, std::is_same_v<T, GameObject>,
        [](Object* o) -> bool { return o && dynamic_cast<T*>(o) != nullptr; }};
    return &info;
}

template <class E>
const ListOps* ListOpsOf() {
    using List = std::vector<E>;
    constexpr bool holdsNoRef = !fields_detail::IsRef<E>::value &&
                                !fields_detail::IsVector<E>::value && !fields_detail::HasFields<E>;
    void (*assign)(void*, const void*) = nullptr;
    if constexpr (holdsNoRef)
        assign = [](void* l, const void* from) {
            *static_cast<List*>(l) = *static_cast<const List*>(from);
        };
    static const ListOps ops{
        [](void* l) { return static_cast<List*>(l)->size(); },
        [](void* l, size_t n) { static_cast<List*>(l)->resize(n); },
        [](void* l, size_t i) { return MakeField("", (*static_cast<List*>(l))[i]); }, assign};
    return &ops;
}

template <class S>
const StructOps* StructOpsOf() {
    static const StructOps ops{S::kTypeName,
                               [](void* p, FieldVisitor& v) { static_cast<S*>(p)->Fields(v); }};
    return &ops;
}

template <class T>
FieldInfo MakeField(const char* name, T& value) {
    FieldInfo f;
    f.name = name;
    f.ptr = &value;
    if constexpr (std::is_same_v<T, bool>) {
        f.kind = FieldKind::Bool;
    } else if constexpr (std::is_same_v<T, int32_t>) {
        f.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<T, int64_t>) {
        f.kind = FieldKind::Int64;
    } else if constexpr (std::is_same_v<T, float>) {
        f.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<T, std::string>) {
        f.kind = FieldKind::String;
    } else if constexpr (std::is_same_v<T, Vec2>) {
        f.kind = FieldKind::Vec2;
    } else if constexpr (std::is_same_v<T, Vec3>) {
        f.kind = FieldKind::Vec3;
    } else if constexpr (std::is_same_v<T, Color>) {
        f.kind = FieldKind::Color;
    } else if constexpr (fields_detail::IsRef<T>::value) {
        f.kind = FieldKind::Ref;
        f.ref = RefTypeOf<std::remove_pointer_t<decltype(value.Get())>>();
    } else if constexpr (fields_detail::IsAssetRef<T>::value) {
        f.kind = FieldKind::Asset;
        f.assetKind = T::AssetType::kAssetKind;
    } else if constexpr (fields_detail::IsVector<T>::value) {
        f.kind = FieldKind::List;
        f.list = ListOpsOf<typename T::value_type>();
    } else if constexpr (fields_detail::HasFields<T>) {
        f.kind = FieldKind::Struct;
        f.structOps = StructOpsOf<T>();
    } else {
        static_assert(sizeof(T) == 0, "unsupported field type");
    }
    return f;
}

template <class T>
void FieldVisitor::operator()(const char* name, T& value) {
    Visit(MakeField(name, value));
}

// Copies every declared field of `src` into `dst` (same type). Refs are copied as they are;
// `remap` may retarget them (Instantiate points refs inside the copied tree at the copies).
using RefRemap = Object* (*)(Object* original, void* context);
class Component;
void CopyFields(Component& src, Component& dst, RefRemap remap, void* context);

}  // namespace crowdrun
