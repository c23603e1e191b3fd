// The JSON scene file reader: files, the two-pass object builder and whole scenes. The value
// readers are in scene_file_values.cpp, the build list in build_list.cpp.
//
// Index
//   [SECTION] Files and parsing
//   [SECTION] The builder: pass 1 makes objects and components, pass 2 sets fields
//   [SECTION] Scenes
#include "platform/scene/scene_file.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <sstream>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/fields.h"
#include "platform/scene/game_object.h"
#include "platform/scene/json_text.h"
#include "platform/scene/prefab.h"
#include "platform/scene/scene_file_builder.h"
#include "platform/scene/scene_file_values.h"

namespace crowdrun {

using nlohmann::json;

namespace scene_file_detail {

// [SECTION] Files and parsing

bool IsSafeAssetPath(std::string_view path) {
    // Accepts only relative paths with forward slashes. An empty path or a leading slash is
    // refused here; the loop then checks each step between slashes.
    if (path.empty() || path.front() == '/') return false;
    size_t start = 0;
    // The bound is <= so that the empty step after a trailing slash is looked at too. For "a/" the
    // second round starts at 2, equal to the size, finds an empty part and refuses the path.
    // "a//b" fails in the same way, while "a/b.json" passes with the parts "a" and "b.json".
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view part = path.substr(start, slash - start);
        if (part.empty() || part == "..") return false;
        start = slash + 1;
    }
    // A backslash is a separator on Windows, so "a\..\b" would reach this point as one
    // harmless-looking step. A NUL would end the path early once it is handed on as a C string.
    return path.find('\\') == std::string_view::npos && path.find('\0') == std::string_view::npos;
}

// Leaves `text` untouched on failure. `label` is how the caller refers to the file, and `fullPath`
// is what is opened; both appear in the error.
bool ReadWholeFile(const std::string& fullPath, const std::string& label, std::string& text,
                   std::string& error) {
    // Binary mode keeps the bytes as they are on disk, without newline translation on Windows.
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        error = label + ": cannot open " + fullPath;
        return false;
    }
    std::ostringstream buf;
    // An empty file inserts no characters, which sets the fail bit of `buf`. The stream state of
    // `buf` is therefore not consulted, and an empty file gives an empty text and true.
    buf << in.rdbuf();
    if (in.bad()) {
        error = label + ": cannot read " + fullPath;
        return false;
    }
    text = std::move(buf).str();
    return true;
}

// The path is checked before it is joined to the assets root, so a ".." step is never handed to
// the file system. The relative path doubles as the label in errors.
bool ReadAssetFile(const std::string& relativePath, std::string& text, std::string& error) {
    if (!IsSafeAssetPath(relativePath)) {
        error = "\"" + relativePath + "\" is not a path inside the assets folder";
        return false;
    }
    return ReadWholeFile(AssetRegistry::AssetsRoot() + "/" + relativePath, relativePath, text,
                         error);
}

// Null always comes with a filled `error`: the registry's own reason if it gave one, else a plain
// "no prefab" message. The cast covers a registry entry of this kind that holds some other asset
// class.
std::shared_ptr<Prefab> FindPrefab(const std::string& name, std::string& error) {
    std::string err;
    std::shared_ptr<Asset> asset = AssetRegistry::Find(Prefab::kAssetKind, name, &err);
    if (!asset) {
        error = err.empty() ? "no prefab \"" + name + "\"" : err;
        return nullptr;
    }
    auto prefab = std::dynamic_pointer_cast<Prefab>(asset);
    if (!prefab) error = "asset \"prefabs/" + name + "\" is not a prefab";
    return prefab;
}

namespace {

// Collects what a component or struct reports about its fields, so that JSON keys can be looked up
// by name. The entries hold pointers into the visited instance, so a list is good only for that
// instance and only while it lives.
class FieldList : public FieldVisitor {
public:
    std::vector<FieldInfo> fields;
    void Visit(const FieldInfo& f) override { fields.push_back(f); }
    const FieldInfo* Find(std::string_view name) const {
        for (const FieldInfo& f : fields)
            if (name == f.name) return &f;
        return nullptr;
    }
    // Lists the known names to help whoever mistyped one. A type Door with the fields speed and
    // key gives "unknown field (Door has speed, key)".
    std::string UnknownMessage(const char* owner) const {
        if (fields.empty()) return std::string("unknown field (") + owner + " has no fields)";
        std::string names;
        for (const FieldInfo& f : fields)
            names += (names.empty() ? "" : ", ") + std::string(f.name);
        return std::string("unknown field (") + owner + " has " + names + ")";
    }
};

// True for one or more ASCII digits only. A sign, a space or an empty text gives false, which is
// what lets the caller convert the text without a parse failure.
bool IsDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Keeps empty steps, so callers can report them: "a//b" gives "a", "", "b", and "" gives one empty
// part. The result therefore has at least one element. The parts are views into the caller's text
// and must not outlive it.
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Levels of "children" from `object` down, itself included; without recursion, since it
// measures files too deep to recurse through.
int JsonObjectDepth(const json& object) {
    int deepest = 0;
    // An explicit stack of nodes still to visit, each with its level. An object without children
    // measures 1.
    std::vector<std::pair<const json*, int>> open{{&object, 1}};
    while (!open.empty()) {
        // Must be a copy, not a reference: the pop on the next line destroys the element.
        auto [at, depth] = open.back();
        open.pop_back();
        deepest = std::max(deepest, depth);
        const json* kids = at->is_object() ? Member(*at, "children") : nullptr;
        if (!kids || !kids->is_array()) continue;
        for (const json& k : *kids) open.emplace_back(&k, depth + 1);
    }
    return deepest;
}

// Levels of the hierarchy under `root`, itself included.
int HierarchyHeight(const GameObject& root) {
    // Measures built objects, not JSON, so levels that came from nested prefabs are counted as
    // well.
    int deepest = 0;
    std::vector<std::pair<const Transform*, int>> open{{&root.transform(), 1}};
    while (!open.empty()) {
        auto [at, depth] = open.back();
        open.pop_back();
        deepest = std::max(deepest, depth);
        for (const Transform* k : at->children()) open.emplace_back(k, depth + 1);
    }
    return deepest;
}

// Looks at direct children only. When siblings share a name, the first in child order wins.
GameObject* ChildNamed(const GameObject& parent, std::string_view name) {
    for (Transform* c : parent.transform().children())
        if (c->gameObject().name() == name) return &c->gameObject();
    return nullptr;
}

// Object or component a Ref of this type takes from `go`: the object, or its first component
// of the type (the Transform counts, as with GetComponent).
Object* PickTarget(GameObject& go, const RefTypeInfo& type) {
    // The Transform is tried before the other components, so a Ref whose type accepts both takes
    // the Transform. Null means the object has no component of the type, which the caller reports.
    if (type.isGameObject) return &go;
    if (type.accepts(&go.transform())) return &go.transform();
    for (auto& c : go.components())
        if (type.accepts(c.get())) return c.get();
    return nullptr;
}

// [SECTION] The builder: pass 1 makes objects and components, pass 2 sets fields

class Builder {
public:
    // Keeps references to `label`, `roots` and `used`, so they must outlive the builder. `roots`
    // and `used` are filled as the build goes and may hold entries even when it fails.
    Builder(Engine& engine, const std::string& label, std::vector<GameObject*>& roots,
            std::vector<std::shared_ptr<Prefab>>& used)
        : engine_(engine), label_(label), roots_(roots), used_(used) {}

    // Stops at the first error and writes `error` only then. Nothing built so far is removed here;
    // discarding a half-built tree is up to the caller. The JSON behind `objects` must stay alive
    // and unchanged for the whole run, because pass 1 queues pointers into it for pass 2.
    bool Run(const std::vector<const json*>& objects, std::string& error) {
        bool ok = true;
        for (size_t i = 0; ok && i < objects.size(); ++i)
            ok = BuildObject(*objects[i], nullptr, "", i, 1);
        // Every object of the file exists now, so references may point anywhere in it.
        for (size_t i = 0; ok && i < jobs_.size(); ++i)
            ok = ApplyFields(*jobs_[i].component, *jobs_[i].fields, *jobs_[i].holder);
        if (!ok) error = std::move(error_);
        return ok;
    }

private:
    // One component's fields waiting for pass 2. `holder` is the object that owns the component:
    // relative Ref paths start from it and errors name it. `fields` points into the parsed
    // document.
    struct FieldJob {
        Component* component;
        GameObject* holder;
        const json* fields;
    };

    // Builds "label: where subject: what" and returns false, so that a caller can report and leave
    // in one statement. Used directly while there is no object yet whose path could be named.
    bool FailAt(const std::string& where, const std::string& subject, const std::string& what) {
        error_ = label_ + ": " + where + (subject.empty() ? "" : " " + subject) + ": " + what;
        return false;
    }
    bool Fail(const GameObject& go, const std::string& subject, const std::string& what) {
        return FailAt(go.transform().Path(), subject, what);
    }

    // Records each prefab once, however many times the file places or refers to it.
    void Use(const std::shared_ptr<Prefab>& p) {
        for (auto& u : used_)
            if (u == p) return;
        used_.push_back(p);
    }

    // `Root` may have to build the template first, so a prefab that was found can still fail here.
    // Only a prefab with a working root is added to the used list, which holds a shared pointer to
    // it while its template is being copied or referred to.
    GameObject* PrefabRoot(const std::string& name, std::string& why) {
        std::string err;
        std::shared_ptr<Prefab> prefab = FindPrefab(name, err);
        GameObject* root = prefab ? prefab->Root(&err) : nullptr;
        if (!root) {
            why = "prefab \"" + name + "\": " + err;
            return nullptr;
        }
        Use(prefab);
        return root;
    }

    // The builder and the engine walk hierarchies recursively, so a file nested thousands
    // deep would overflow the stack; it is refused before that, naming its depth.
    bool FailTooDeep(int depth) {
        error_ = label_ + ": objects nested " + std::to_string(depth) + " levels deep; at most " +
                 std::to_string(kMaxObjectDepth) + " are allowed";
        return false;
    }

    // `depth` is 1 for a root object.
    bool BuildObject(const json& j, Transform* parent, const std::string& parentPath, size_t index,
                     int depth) {
        // Reports the full depth of the file, not just the level where the builder stopped.
        // `depth` already counts this object and so does the measured height, hence the minus one:
        // an object at level 65 with two more levels below it gives 64 + 3 = 67.
        if (depth > kMaxObjectDepth) return FailTooDeep(depth - 1 + JsonObjectDepth(j));
        // Until the object exists, errors name its place in the file, such as "objects[0]" for a
        // root or the parent's path followed by "children[2]".
        const char* listName = parent ? "children" : "objects";
        std::string slot =
            parentPath + (parent ? " " : "") + listName + "[" + std::to_string(index) + "]";
        if (!j.is_object()) return FailAt(slot, "", "expected an object, " + Got(j));
        const json* name = Member(j, "name");
        if (name && !name->is_string())
            return FailAt(slot, "name", "expected string, " + Got(*name));
        const json* prefabName = Member(j, "prefab");

        GameObject* go = nullptr;
        if (prefabName) {
            if (!prefabName->is_string())
                return FailAt(slot, "prefab", "expected a prefab name, " + Got(*prefabName));
            std::string why;
            GameObject* tpl = PrefabRoot(prefabName->get<std::string>(), why);
            if (!tpl) {
                // Nothing was created, so the path is put together by hand as the object would
                // have had it, with the prefab's name standing in when the file gives none.
                std::string where =
                    parentPath + "/" +
                    (name ? name->get<std::string>() : prefabName->get<std::string>());
                return FailAt(where, "", why);
            }
            // The copy's root sits at `depth`, so its lowest level is depth - 1 + height: a
            // template of height 4 placed at level 3 reaches level 6. The check comes before
            // Instantiate, since copying is itself recursive.
            if (const int height = HierarchyHeight(*tpl); depth - 1 + height > kMaxObjectDepth)
                return FailTooDeep(depth - 1 + height);
            go = engine_.Instantiate(*tpl, parent);
            // Set explicitly in both cases, so the instance carries the file's name or exactly the
            // template's name.
            go->SetName(name ? name->get<std::string>() : tpl->name());
        } else {
            go = engine_.CreateObject(name ? name->get<std::string>() : "GameObject", parent);
        }
        // Added before the remaining keys are read, so absolute Ref paths can find this root in
        // pass 2. Children are reached through their parents and are not listed.
        if (!parent) roots_.push_back(go);

        for (auto& [key, value] : j.items()) {
            if (OneOf(key, {"name", "tag", "layer", "active", "position", "rotation", "scale",
                            "components", "children"}))
                continue;
            if (prefabName && OneOf(key, {"prefab", "overrides"})) continue;
            return Fail(*go, "",
                        "unknown key \"" + key + "\"" +
                            (key == "overrides" ? " (overrides need a \"prefab\")" : ""));
        }
        // The order matters for a prefab instance. Its own values and the overrides come before
        // the extra components and children below, so override paths and child indexes see only
        // what the template supplied. Keys left out keep the template's values.
        if (!ApplyObjectValues(*go, j, "")) return false;
        if (const json* ov = Member(j, "overrides"))
            if (!ApplyOverrides(*go, *ov)) return false;

        if (const json* comps = Member(j, "components")) {
            if (!comps->is_array())
                return Fail(*go, "components", "expected an array, " + Got(*comps));
            for (size_t i = 0; i < comps->size(); ++i)
                if (!AddComponent(*go, (*comps)[i], i)) return false;
        }
        if (const json* kids = Member(j, "children")) {
            if (!kids->is_array()) return Fail(*go, "children", "expected an array, " + Got(*kids));
            // Read after the overrides, which may have renamed this object, so errors in the
            // children show its final path.
            std::string path = go->transform().Path();
            for (size_t i = 0; i < kids->size(); ++i)
                if (!BuildObject((*kids)[i], &go->transform(), path, i, depth + 1)) return false;
        }
        return true;
    }

    // tag, layer, active and the local transform; shared by objects and overrides.
    bool ApplyObjectValues(GameObject& go, const json& j, const std::string& prefix) {
        // Each key is optional, and an absent one leaves the object's current value alone;
        // overrides depend on that. `prefix` only marks override errors.
        std::string why;
        if (const json* v = Member(j, "tag")) {
            if (!v->is_string()) return Fail(go, prefix + "tag", "expected string, " + Got(*v));
            go.SetTag(v->get<std::string>());
        }
        if (const json* v = Member(j, "layer")) {
            int64_t layer = 0;
            if (!ReadInt(*v, 0, 31, "layer", layer, why)) return Fail(go, prefix + "layer", why);
            go.SetLayer(static_cast<int>(layer));
        }
        if (const json* v = Member(j, "active")) {
            if (!v->is_boolean()) return Fail(go, prefix + "active", "expected bool, " + Got(*v));
            go.SetActive(v->get<bool>());
        }
        // Shared scratch for the three vectors; each is passed on only after its own read
        // succeeded. Rotation is given in the file as three Euler angles, not as a quaternion.
        Vec3 p;
        if (const json* v = Member(j, "position")) {
            if (!ReadVec3(*v, p, why)) return Fail(go, prefix + "position", why);
            go.transform().SetLocalPosition(p);
        }
        if (const json* v = Member(j, "rotation")) {
            if (!ReadVec3(*v, p, why)) return Fail(go, prefix + "rotation", why);
            go.transform().SetLocalEulerAngles(p);
        }
        if (const json* v = Member(j, "scale")) {
            if (!ReadVec3(*v, p, why)) return Fail(go, prefix + "scale", why);
            go.transform().SetLocalScale(p);
        }
        return true;
    }

    // Creates and attaches the component in pass 1 but only queues its fields, since a Ref among
    // them may name an object that comes later in the file.
    bool AddComponent(GameObject& go, const json& cj, size_t index) {
        std::string slot = "components[" + std::to_string(index) + "]";
        if (!cj.is_object()) return Fail(go, slot, "expected an object, " + Got(cj));
        for (auto& [key, value] : cj.items())
            if (!OneOf(key, {"type", "enabled", "fields"}))
                return Fail(go, slot, "unknown key \"" + key + "\"");
        const json* type = Member(cj, "type");
        if (!type || !type->is_string())
            return Fail(go, slot + " type", type ? "expected string, " + Got(*type) : "missing");
        const std::string& typeName = type->get_ref<const std::string&>();
        std::unique_ptr<Component> c = ComponentRegistry::Create(typeName);
        if (!c) return Fail(go, "", "unknown component type \"" + typeName + "\"");
        if (const json* en = Member(cj, "enabled")) {
            if (!en->is_boolean())
                return Fail(go, typeName + " enabled", "expected bool, " + Got(*en));
            // Done before the component is attached, so it joins the object already in its final
            // enabled state.
            c->SetEnabled(en->get<bool>());
        }
        // Ownership moves to the object here. From now on the component is known only by the
        // returned pointer, which the queued job keeps.
        Component* added = go.AddComponentInstance(std::move(c));
        if (!added) return Fail(go, "", "cannot add a " + typeName);
        if (const json* fields = Member(cj, "fields")) {
            if (!fields->is_object())
                return Fail(go, typeName + " fields", "expected an object, " + Got(*fields));
            jobs_.push_back({added, &go, fields});
        }
        return true;
    }

    // Walks down from the instance. A step of digits is a zero-based child index, and anything
    // else is a child name: "1/Arm" is the child named Arm under the second child. An empty path
    // or "." means the instance itself. There is no step upwards.
    GameObject* FindChildPath(GameObject& root, const std::string& path, std::string& why) {
        if (path.empty() || path == ".") return &root;
        GameObject* at = &root;
        for (std::string_view part : Split(path)) {
            if (part.empty()) {
                why = "empty step in the child path";
                return nullptr;
            }
            if (IsDigits(part)) {
                const auto& kids = at->transform().children();
                // More than nine digits is treated as out of range without converting, so
                // std::stoul cannot overflow. Using the child count as the index makes the test
                // below fail and report it.
                size_t i = part.size() > 9 ? kids.size() : std::stoul(std::string(part));
                if (i >= kids.size()) {
                    why = "no child " + std::string(part) + " under " + at->transform().Path() +
                          " (it has " + std::to_string(kids.size()) + ")";
                    return nullptr;
                }
                at = &kids[i]->gameObject();
            } else {
                GameObject* next = ChildNamed(*at, part);
                if (!next) {
                    why = "no child \"" + std::string(part) + "\" under " + at->transform().Path();
                    return nullptr;
                }
                at = next;
            }
        }
        return at;
    }

    bool ApplyOverrides(GameObject& instance, const json& overrides) {
        if (!overrides.is_object())
            return Fail(instance, "overrides",
                        "expected an object of child paths, " + Got(overrides));
        // Resolve every path before any override renames an object.
        std::vector<std::pair<GameObject*, const json*>> targets;
        // This loop also checks keys and name types for every target, so those mistakes are found
        // before any object is changed. With {"A": {"name": "B"}, "B": {...}}, resolving while
        // applying could send the second entry to the renamed A.
        for (auto& [key, value] : overrides.items()) {
            std::string subject = "overrides \"" + key + "\"";
            std::string why;
            GameObject* target = FindChildPath(instance, key, why);
            if (!target) return Fail(instance, subject, why);
            if (!value.is_object())
                return Fail(instance, subject, "expected an object, " + Got(value));
            for (auto& [k, v] : value.items())
                if (!OneOf(k, {"name", "tag", "layer", "active", "position", "rotation", "scale",
                               "components"}))
                    return Fail(instance, subject, "unknown key \"" + k + "\"");
            if (const json* n = Member(value, "name"); n && !n->is_string())
                return Fail(instance, subject + " name", "expected string, " + Got(*n));
            // `value` refers to the element inside the document, so its address stays good after
            // the loop.
            targets.emplace_back(target, &value);
        }
        for (auto& [target, value] : targets) {
            if (const json* n = Member(*value, "name")) target->SetName(n->get<std::string>());
            if (!ApplyObjectValues(*target, *value, "override ")) return false;
            const json* comps = Member(*value, "components");
            if (!comps) continue;
            if (!comps->is_object())
                return Fail(*target, "override components",
                            "expected an object of component types, " + Got(*comps));
            // Here "components" is an object from type name to fields, unlike the array used for
            // new components: an override changes a component the target already has and never
            // adds one. The fields wait for pass 2 like all others.
            for (auto& [type, fields] : comps->items()) {
                Component* c = target->GetComponentByTypeName(type);
                if (!c) return Fail(*target, "override", "no " + type + " component to override");
                if (!fields.is_object())
                    return Fail(*target, "override " + type,
                                "expected an object of fields, " + Got(fields));
                // Queued before the jobs of components added by the same placed object, because
                // overrides are handled first; jobs run in the order they were queued.
                jobs_.push_back({c, target, &fields});
            }
        }
        return true;
    }

    // Asks the live component for its fields, then writes through the pointers it reported. Fields
    // the JSON leaves out keep their present value, be it a default or one copied from a prefab
    // template.
    bool ApplyFields(Component& c, const json& fields, GameObject& holder) {
        FieldList list;
        c.Fields(list);
        for (auto& [key, value] : fields.items()) {
            std::string subject = std::string(c.TypeName()) + "." + key;
            const FieldInfo* f = list.Find(key);
            if (!f) return Fail(holder, subject, list.UnknownMessage(c.TypeName()));
            if (!ApplyValue(*f, value, holder, subject)) return false;
        }
        return true;
    }

    // Resolves a Ref path. A leading slash starts at the roots of this build, otherwise the walk
    // starts at the holder. From /Level/Player, "../Gate/Lever" goes to Level, then Gate, then
    // Lever. Digits are plain names here, unlike in override paths.
    GameObject* FindObjectPath(GameObject& holder, const std::string& path, std::string& why) {
        if (path.empty()) {
            why = "empty path (use null for no object)";
            return nullptr;
        }
        bool absolute = path.front() == '/';
        std::vector<std::string_view> parts =
            Split(std::string_view(path).substr(absolute ? 1 : 0));
        GameObject* at = &holder;
        size_t first = 0;
        if (absolute) {
            at = nullptr;
            // Only roots built from this file are searched, and the first with the name wins.
            // `parts[0]` always exists, because Split returns at least one part even for "/".
            for (GameObject* r : roots_)
                if (r->name() == parts[0]) {
                    at = r;
                    break;
                }
            first = 1;
        }
        for (size_t i = first; at && i < parts.size(); ++i) {
            std::string_view part = parts[i];
            if (part == ".") continue;
            if (part == "..") {
                // Stepping above a root gives null, which ends the loop and is reported as a
                // missing object.
                Transform* p = at->transform().parent();
                at = p ? &p->gameObject() : nullptr;
            } else {
                at = part.empty() ? nullptr : ChildNamed(*at, part);
            }
        }
        if (!at) why = "no object at \"" + path + "\"";
        return at;
    }

    // Runs in pass 2. A prefab reference is set to the template itself, not to a live copy.
    bool ApplyRef(const FieldInfo& f, const json& v, GameObject& holder,
                  const std::string& subject) {
        auto* ref = static_cast<RefBase*>(f.ptr);
        if (v.is_null()) {
            ref->Reset();
            return true;
        }
        if (!v.is_string())
            return Fail(holder, subject,
                        "expected an object path, \"prefab:<name>\" or null, " + Got(v));
        const std::string& path = v.get_ref<const std::string&>();
        std::string why;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; 7 is the length of "prefab:". An object whose own name begins that way can still
        // be reached as "./prefab:x".
        GameObject* go = path.rfind("prefab:", 0) == 0 ? PrefabRoot(path.substr(7), why)
                                                       : FindObjectPath(holder, path, why);
        if (!go) return Fail(holder, subject, why);
        // The Ref is set through its untyped base, so this is where the target is matched against
        // the type the field wants.
        Object* target = PickTarget(*go, *f.ref);
        if (!target)
            return Fail(holder, subject,
                        "\"" + path + "\" has no " + f.ref->typeName + " component");
        ref->Reset(target);
        return true;
    }

    // Writes one JSON value through `f.ptr`, whose real type is given by `f.kind`; each cast
    // relies on that pairing. Lists and structs call back into this function and extend `subject`,
    // so an error can read "Spawner.waves[2].count".
    bool ApplyValue(const FieldInfo& f, const json& v, GameObject& holder,
                    const std::string& subject) {
        std::string why;
        switch (f.kind) {
            case FieldKind::Bool:
                if (!v.is_boolean()) return Fail(holder, subject, "expected bool, " + Got(v));
                *static_cast<bool*>(f.ptr) = v.get<bool>();
                return true;
            case FieldKind::Int: {
                int64_t x = 0;
                // The full 32-bit range is passed as the limits, so the narrowing cast that
                // follows cannot lose bits.
                if (!ReadInt(v, std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max(), "int", x, why))
                    return Fail(holder, subject, why);
                *static_cast<int32_t*>(f.ptr) = static_cast<int32_t>(x);
                return true;
            }
            case FieldKind::Int64: {
                int64_t x = 0;
                if (!ReadInt(v, std::numeric_limits<int64_t>::min(),
                             std::numeric_limits<int64_t>::max(), "int64", x, why))
                    return Fail(holder, subject, why);
                *static_cast<int64_t*>(f.ptr) = x;
                return true;
            }
            case FieldKind::Float:
                if (!ReadFloat(v, *static_cast<float*>(f.ptr), why))
                    return Fail(holder, subject, why);
                return true;
            case FieldKind::String:
                if (!v.is_string()) return Fail(holder, subject, "expected string, " + Got(v));
                *static_cast<std::string*>(f.ptr) = v.get<std::string>();
                return true;
            case FieldKind::Vec2: {
                float p[2];
                if (!ReadNumbers(v, p, 2, "[x, y]", why)) return Fail(holder, subject, why);
                *static_cast<Vec2*>(f.ptr) = {p[0], p[1]};
                return true;
            }
            case FieldKind::Vec3:
                if (!ReadVec3(v, *static_cast<Vec3*>(f.ptr), why))
                    return Fail(holder, subject, why);
                return true;
            case FieldKind::Color:
                if (!ReadColor(v, *static_cast<Color*>(f.ptr), why))
                    return Fail(holder, subject, why);
                return true;
            case FieldKind::Ref:
                return ApplyRef(f, v, holder, subject);
            case FieldKind::Asset: {
                auto* ref = static_cast<AssetRefBase*>(f.ptr);
                if (v.is_null()) {
                    // Null is the way to write "no asset". An empty string is rejected below, so a
                    // name left blank by mistake does not pass as a deliberate null.
                    ref->Set("", nullptr);
                    return true;
                }
                if (!v.is_string() || v.get_ref<const std::string&>().empty())
                    return Fail(holder, subject,
                                std::string("expected the name of a ") + f.assetKind + " asset, " +
                                    (v.is_string() ? "got an empty name" : Got(v)));
                std::string name = v.get<std::string>();
                std::string err;
                std::shared_ptr<Asset> asset = AssetRegistry::Find(f.assetKind, name, &err);
                if (!asset)
                    return Fail(holder, subject,
                                err.empty()
                                    ? "no asset \"" + std::string(f.assetKind) + "/" + name + "\""
                                    : err);
                ref->Set(std::move(name), std::move(asset));
                return true;
            }
            case FieldKind::List: {
                if (!v.is_array()) return Fail(holder, subject, "expected an array, " + Got(v));
                // Resized before any element is asked for, since growing a list can move its
                // storage and leave earlier element pointers dangling. The list takes the array's
                // length, so an override replaces the whole length and [] empties it.
                f.list->resize(f.ptr, v.size());
                for (size_t i = 0; i < v.size(); ++i) {
                    FieldInfo element = f.list->element(f.ptr, i);
                    if (!ApplyValue(element, v[i], holder, subject + "[" + std::to_string(i) + "]"))
                        return false;
                }
                return true;
            }
            case FieldKind::Struct: {
                if (!v.is_object())
                    return Fail(holder, subject,
                                std::string("expected an object of ") + f.structOps->typeName +
                                    " fields, " + Got(v));
                FieldList members;
                // Gives the members as fields pointing into this very struct. Members the JSON
                // leaves out are not written.
                f.structOps->visit(f.ptr, members);
                for (auto& [key, value] : v.items()) {
                    const FieldInfo* m = members.Find(key);
                    if (!m)
                        return Fail(holder, subject + "." + key,
                                    members.UnknownMessage(f.structOps->typeName));
                    if (!ApplyValue(*m, value, holder, subject + "." + key)) return false;
                }
                return true;
            }
        }
        // Every case above returns, so only a kind without a case gets here.
        return Fail(holder, subject, "unsupported field kind");
    }

    Engine& engine_;
    const std::string& label_;
    std::vector<GameObject*>& roots_;
    std::vector<std::shared_ptr<Prefab>>& used_;
    std::vector<FieldJob> jobs_;
    std::string error_;
};

}  // namespace

// On failure the objects already made stay in the engine and in `roots`. Callers need a
// construction scope they can abandon, as BuildSceneFromJson does.
bool BuildObjects(const std::vector<const json*>& objects, const std::string& label,
                  std::vector<GameObject*>& roots,
                  std::vector<std::shared_ptr<Prefab>>& usedPrefabs, std::string& error) {
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        error = label + ": no engine is running";
        return false;
    }
    Builder builder(*engine, label, roots, usedPrefabs);
    return builder.Run(objects, error);
}

}  // namespace scene_file_detail

// [SECTION] Scenes

using namespace scene_file_detail;

// All checks on the document's shape come before the construction scope is opened, so malformed
// text creates no objects. An empty "objects" array is valid and builds an empty scene.
bool BuildSceneFromJson(std::string_view text, const std::string& label, std::string& error) {
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        error = label + ": no engine is running";
        return false;
    }
    json doc;
    if (!ParseJsonText(text, label, doc, error)) return false;
    if (!doc.is_object()) {
        error = label + ": expected an object with \"objects\", " + Got(doc);
        return false;
    }
    for (auto& [key, value] : doc.items()) {
        if (key != "objects") {
            error = label + ": unknown key \"" + key + "\"";
            return false;
        }
    }
    const json* objects = Member(doc, "objects");
    if (!objects || !objects->is_array()) {
        error = label + ": \"objects\": expected an array, " +
                (objects ? Got(*objects) : "got nothing");
        return false;
    }
    std::vector<const json*> list;
    // Pointers into `doc`, which lives until the function returns and so outlasts both passes of
    // the builder.
    list.reserve(objects->size());
    for (const json& o : *objects) list.push_back(&o);

    // Dormant until the whole file is read; inside a scene load this joins the load's batch.
    ConstructionScope scope(*engine);
    std::vector<GameObject*> roots;
    std::vector<std::shared_ptr<Prefab>> used;
    bool ok = false;
    try {
        // Exceptions are turned into an ordinary error here, so the scope is still abandoned and
        // the caller sees only false. `ok` keeps its initial false when the call throws.
        ok = BuildObjects(list, label, roots, used, error);
    } catch (const std::exception& e) {
        error = label + ": " + e.what();
    }
    // Must run before `scope` is destroyed at the end of the function; it discards the partly
    // built objects instead of letting them come to life.
    if (!ok) scope.Abandon();
    return ok;
}

// Reads the file and builds it through the running engine. The entry's path is the label, so build
// errors name the scene file rather than the scene.
bool JsonSceneFileReader::Build(const SceneEntry& entry, Scene& /*into*/, std::string& error) {
    if (entry.path.empty()) {
        error = "scene \"" + entry.name + "\" has no file";
        return false;
    }
    std::string text;
    if (!ReadAssetFile(entry.path, text, error)) return false;
    return BuildSceneFromJson(text, entry.path, error);
}

}  // namespace crowdrun
