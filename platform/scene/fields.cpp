#include "platform/scene/fields.h"

#include <vector>

#include "platform/scene/component.h"

namespace crowdrun {

const char* FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Int64:
            return "int64";
        case FieldKind::Float:
            return "float";
        case FieldKind::String:
            return "string";
        case FieldKind::Vec2:
            return "vec2";
        case FieldKind::Vec3:
            return "vec3";
        case FieldKind::Color:
            return "color";
        case FieldKind::Ref:
            return "reference";
        case FieldKind::Asset:
            return "asset";
        case FieldKind::List:
            return "list";
        case FieldKind::Struct:
            return "struct";
    }
    return "?";
}

namespace {

class Collector : public FieldVisitor {
public:
    std::vector<FieldInfo> fields;
    void Visit(const FieldInfo& f) override { fields.push_back(f); }
};

void CopyOne(const FieldInfo& src, const FieldInfo& dst, RefRemap remap, void* ctx);

void CopyStruct(const FieldInfo& src, const FieldInfo& dst, RefRemap remap, void* ctx) {
    Collector a, b;
    src.structOps->visit(src.ptr, a);
    dst.structOps->visit(dst.ptr, b);
    for (size_t i = 0; i < a.fields.size() && i < b.fields.size(); ++i)
        CopyOne(a.fields[i], b.fields[i], remap, ctx);
}

void CopyOne(const FieldInfo& src, const FieldInfo& dst, RefRemap remap, void* ctx) {
    switch (src.kind) {
        case FieldKind::Bool:
            *static_cast<bool*>(dst.ptr) = *static_cast<bool*>(src.ptr);
            break;
        case FieldKind::Int:
            *static_cast<int32_t*>(dst.ptr) = *static_cast<int32_t*>(src.ptr);
            break;
        case FieldKind::Int64:
            *static_cast<int64_t*>(dst.ptr) = *static_cast<int64_t*>(src.ptr);
            break;
        case FieldKind::Float:
            *static_cast<float*>(dst.ptr) = *static_cast<float*>(src.ptr);
            break;
        case FieldKind::String:
            *static_cast<std::string*>(dst.ptr) = *static_cast<std::string*>(src.ptr);
            break;
        case FieldKind::Vec2:
            *static_cast<Vec2*>(dst.ptr) = *static_cast<Vec2*>(src.ptr);
            break;
        case FieldKind::Vec3:
            *static_cast<Vec3*>(dst.ptr) = *static_cast<Vec3*>(src.ptr);
            break;
        case FieldKind::Color:
            *static_cast<Color*>(dst.ptr) = *static_cast<Color*>(src.ptr);
            break;
        case FieldKind::Ref: {
            Object* o = static_cast<RefBase*>(src.ptr)->GetObject();
            if (o && remap) o = remap(o, ctx);
            static_cast<RefBase*>(dst.ptr)->Reset(o);
            break;
        }
        case FieldKind::Asset:
            *static_cast<AssetRefBase*>(dst.ptr) = *static_cast<AssetRefBase*>(src.ptr);
            break;
        case FieldKind::List: {
            size_t n = src.list->size(src.ptr);
            dst.list->resize(dst.ptr, n);
            for (size_t i = 0; i < n; ++i)
                CopyOne(src.list->element(src.ptr, i), dst.list->element(dst.ptr, i), remap, ctx);
            break;
        }
        case FieldKind::Struct:
            CopyStruct(src, dst, remap, ctx);
            break;
    }
}

}  // namespace

void CopyFields(Component& src, Component& dst, RefRemap remap, void* context) {
    // One collector per thread, reused: Instantiate runs thousands of times a level.
    thread_local Collector a, b;
    a.fields.clear();
    b.fields.clear();
    src.Fields(a);
    dst.Fields(b);
    size_t n = std::min(a.fields.size(), b.fields.size());
    for (size_t i = 0; i < n; ++i) CopyOne(a.fields[i], b.fields[i], remap, context);
}

}  // namespace crowdrun
