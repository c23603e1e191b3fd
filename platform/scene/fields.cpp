#include "platform/scene/fields.h"

#include <cstddef>
#include <typeinfo>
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

// Copies each field of the source, collected beforehand, into the destination's field at
// the same place in the declaration, as the destination declares it.
class CopyInto : public FieldVisitor {
public:
    CopyInto(const std::vector<FieldInfo>& from, RefRemap remap, void* ctx)
        : from_(from), remap_(remap), ctx_(ctx) {}
    void Visit(const FieldInfo& f) override {
        if (next_ < from_.size()) CopyOne(from_[next_++], f, remap_, ctx_);
    }

private:
    const std::vector<FieldInfo>& from_;
    size_t next_ = 0;
    RefRemap remap_;
    void* ctx_;
};

void CopyStruct(const FieldInfo& src, const FieldInfo& dst, RefRemap remap, void* ctx) {
    Collector from;
    src.structOps->visit(src.ptr, from);
    CopyInto into(from.fields, remap, ctx);
    dst.structOps->visit(dst.ptr, into);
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
            if (src.list->assign && src.list == dst.list) {
                src.list->assign(dst.ptr, src.ptr);
                break;
            }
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

// True if every field lies in the component's own bytes, so that the same field of another
// component of its type sits at the same distance from that one's start.
bool AllWithin(const std::vector<FieldInfo>& fields, const Component& c) {
    const auto* begin = reinterpret_cast<const std::byte*>(&c);
    const std::byte* end = begin + c.SizeOfType();
    for (const FieldInfo& f : fields) {
        const auto* at = static_cast<const std::byte*>(f.ptr);
        if (at < begin || at >= end) return false;
    }
    return true;
}

}  // namespace

void CopyFields(Component& src, Component& dst, RefRemap remap, void* context) {
    // One collector per thread, reused: Instantiate runs thousands of times a level.
    thread_local Collector from;
    from.fields.clear();
    src.Fields(from);
    if (typeid(src) == typeid(dst) && AllWithin(from.fields, src)) {
        // A copy of the same type (every Instantiate): its fields are where the source's are,
        // moved by the distance between the two, so the copy's own walk over them is skipped.
        const std::ptrdiff_t shift =
            reinterpret_cast<std::byte*>(&dst) - reinterpret_cast<std::byte*>(&src);
        for (const FieldInfo& f : from.fields) {
            FieldInfo to = f;
            to.ptr = static_cast<std::byte*>(f.ptr) + shift;
            CopyOne(f, to, remap, context);
        }
        return;
    }
    CopyInto into(from.fields, remap, context);
    dst.Fields(into);
}

}  // namespace crowdrun
