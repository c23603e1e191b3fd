// The UI system's headless driver: objects found by path, clicks and taps on their buttons,
// texts set and read, for tests and the autoplay bot. Every refusal is one logged line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/log.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_mesh.h"
#include "platform/ui/ui_system.h"

namespace crowdrun {
namespace {

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// The Button a headless click may use, or null after one logged line.
Button* ButtonForClick(const char* op, const std::string& path) {
    std::string who = std::string(op) + "(" + Quoted(path) + "): ";
    // Tested before the lookup, because FindIncludingInactive also returns null without an engine
    // and the log would then blame the path.
    if (!Engine::TryCurrent()) {
        Log::Error(who + "no engine is running");
        return nullptr;
    }
    GameObject* go = UiSystem::FindIncludingInactive(path);
    if (!go) {
        Log::Warning(who + "no such object");
        return nullptr;
    }
    std::string where = Quoted(go->transform().Path());
    if (!go->activeInHierarchy()) {
        Log::Warning(who + where + " is inactive");
        return nullptr;
    }
    Button* b = go->GetComponent<Button>();
    if (!b) {
        Log::Warning(who + where + " has no Button");
        return nullptr;
    }
    if (!b->enabled()) {
        Log::Warning(who + "the Button on " + where + " is disabled");
        return nullptr;
    }
    // The button's own flag is tested before IsInteractable, so that a refusal further down can be
    // put on a CanvasGroup.
    if (!b->interactable()) {
        Log::Warning(who + "the Button on " + where + " is not interactable");
        return nullptr;
    }
    if (!b->IsInteractable()) {
        Log::Warning(who + "a CanvasGroup above " + where + " is not interactable");
        return nullptr;
    }
    return b;
}

}  // namespace

// Asks the engine's Find first, then scans the objects, matching names from the last part of the
// path upwards. With several matches the first one visited wins.
GameObject* UiSystem::FindIncludingInactive(std::string_view path) {
    Engine* e = Engine::TryCurrent();
    if (!e || path.empty()) return nullptr;
    if (GameObject* active = e->Find(path)) return active;
    bool fromRoot = path.front() == '/';
    if (fromRoot) path.remove_prefix(1);
    std::vector<std::string_view> parts;
    // Running while start <= size yields at least one part even for "/", so parts.back() below is
    // valid. "A/B" gives "A" and "B".
    for (size_t start = 0; start <= path.size();) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    GameObject* found = nullptr;
    e->ForEachObject(
        [&](GameObject& o) {
            if (found || o.name() != parts.back()) return;
            const Transform* t = &o.transform();
            // Climbs one parent per remaining part: for "A/B/C" an object C needs a parent B and
            // that one a parent A. t ends on the object matched by the first part.
            for (size_t i = parts.size() - 1; i-- > 0;) {
                t = t->parent();
                if (!t || t->gameObject().name() != parts[i]) return;
            }
            // A leading slash anchors the path, so the first part must be a root; without it the
            // path may start at any depth.
            if (fromRoot && t->parent()) return;
            found = &o;
        },
        true);
    return found;
}

bool UiSystem::ClickByPath(const std::string& path) {
    Button* b = ButtonForClick("ClickByPath", path);
    // No hit test is made here, so a graphic covering the button does not stop the click as it can
    // in TapByPath.
    return b && b->Click();
}

// Sends a pointer press and release to the centre of the button's rectangle, and succeeds only if
// that clicks this very button.
bool UiSystem::TapByPath(const std::string& path) {
    Button* b = ButtonForClick("TapByPath", path);
    if (!b) return false;
    // Not null here: ButtonForClick has already refused the case without an engine.
    UiRuntime* rt = Runtime();
    Vec2 at = UiLayout::FrameOf(b->gameObject()).ScreenRect().center();
    Graphic* top = HitTest(at);
    // Named before the tap, because the handlers it runs may destroy the object.
    std::string landed = top ? Quoted(top->transform().Path()) : "no UI";
    Ref<Button> target(b);
    // Cleared so that an earlier click on the same button cannot pass for this one.
    rt->lastClicked_ = nullptr;
    PointerDown(at);
    PointerUp(at);
    if (target && rt->lastClicked_.Get() == static_cast<Selectable*>(target.Get())) return true;
    Log::Warning("TapByPath(" + Quoted(path) + "): the tap at (" + std::to_string(at.x) + ", " +
                 std::to_string(at.y) + ") landed on " + landed);
    return false;
}

bool UiSystem::SetTextByPath(const std::string& path, const std::string& text) {
    GameObject* go = FindIncludingInactive(path);
    if (!go) {
        Log::Warning("SetTextByPath(" + Quoted(path) + "): no such object");
        return false;
    }
    // An object that has several of these components is treated as an InputField first, then Text,
    // then TextMesh. GetTextByPath uses the same order, so it reads the component written here.
    if (auto* f = go->GetComponent<InputField>()) {
        f->SetText(text);
    } else if (auto* t = go->GetComponent<Text>()) {
        t->SetText(text);
    } else if (auto* m = go->GetComponent<TextMesh>()) {
        m->SetText(text);
    } else {
        Log::Warning("SetTextByPath(" + Quoted(path) + "): no InputField, Text or TextMesh on it");
        return false;
    }
    return true;
}

// An empty string is a valid result; nullopt means that there was no object or no text component.
std::optional<std::string> UiSystem::GetTextByPath(const std::string& path) {
    GameObject* go = FindIncludingInactive(path);
    if (!go) {
        Log::Warning("GetTextByPath(" + Quoted(path) + "): no such object");
        return std::nullopt;
    }
    if (auto* f = go->GetComponent<InputField>()) return f->text();
    if (auto* t = go->GetComponent<Text>()) return t->text();
    if (auto* m = go->GetComponent<TextMesh>()) return m->text();
    Log::Warning("GetTextByPath(" + Quoted(path) + "): no InputField, Text or TextMesh on it");
    return std::nullopt;
}

}  // namespace crowdrun
