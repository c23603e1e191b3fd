/*
 * Walks the canvas trees to draw, hit-test and position the UI, and turns pointer and key input
 * into calls on components. One recursive walk carries alpha, interactability and clipping down
 * the tree and hands the enabled graphics to a callback, so drawing and hit tests agree on order
 * and frames. Pointer state lives in UiRuntime: PointerDown records what was pressed, PointerMove
 * tells a drag from a click, and PointerUp ends the press and may click. Handlers can run between
 * these steps, so the components in that state are held as Refs and fetched again.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_mesh.h"
#include "platform/ui/ui_kinds.h"

namespace crowdrun {
namespace {

// [SECTION] The tree walk shared by drawing, hit tests and the layout sync.

struct Tint {
    // The graphic a Selectable colours; it may sit on another object than the Selectable.
    const Graphic* graphic;
    Color tint;
};

// What an object inherits from those above it. It is passed by value, so a change made for one
// branch does not reach its siblings.
struct WalkState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool clipped = false;
    // Holds a rectangle only while clipped is true.
    UiRect clip;
    int depth = 0;
};

// Shared by reference through a whole walk, unlike WalkState. tints works as a stack that each
// object cuts back to its old size when its subtree is done.
struct WalkContext {
    bool sync = false;
    // Stays null in hit tests and layout syncs, which ignore tints.
    const Selectable* pressed = nullptr;
    std::vector<Tint> tints;
};

// Calls emit(graphic, frame, state, tint, hidden) for every enabled graphic of every active
// object below (and on) `go`, parents first.
template <class Emit>
void Walk(GameObject& go, const UiFrame& frame, WalkState st, WalkContext& ctx, Emit& emit) {
    size_t tintMark = ctx.tints.size();
    const auto& comps = go.components();
    uint16_t present = 0;
    for (const auto& c : comps) {
        // Groups get a pass of their own, so a CanvasGroup affects the selectables and graphics of
        // its object wherever it stands in the component list.
        uint16_t kinds = UiKindsOf(*c);
        present |= kinds;
        if (!(kinds & kUiCanvasGroup) || !c->enabled()) continue;
        auto* g = static_cast<CanvasGroup*>(c.get());
        // Such a group replaces the inherited values, others combine with them: a group of alpha
        // 0.5 under another of 0.5 gives 0.25, but 0.5 if it ignores its parents.
        if (g->ignoreParentGroups()) {
            st.alpha = Clamp01(g->alpha());
            st.interactable = g->interactable();
            st.blocksRaycasts = g->blocksRaycasts();
        } else {
            st.alpha *= Clamp01(g->alpha());
            st.interactable = st.interactable && g->interactable();
            st.blocksRaycasts = st.blocksRaycasts && g->blocksRaycasts();
        }
    }
    bool masks = false, hideOwn = false;
    // Runs before the graphics are emitted, so tints and hideOwn are known whatever the component
    // order. The collected kinds spare objects without any of these the second pass.
    if (present & (kUiSelectable | kUiMask | kUiRectMask)) {
        for (const auto& c : comps) {
            uint16_t kinds = UiKindsOf(*c);
            if (!c->enabled()) continue;
            if (kinds & kUiSelectable) {
                auto* s = static_cast<Selectable*>(c.get());
                if (Graphic* tg = s->targetGraphic()) {
                    // Disabled goes before pressed, so a button whose group is switched off while
                    // it is held shows the disabled colour.
                    Color t = !(st.interactable && s->interactable()) ? s->disabledColor()
                              : (s == ctx.pressed)                    ? s->pressedColor()
                                                                      : s->normalColor();
                    ctx.tints.push_back({tg, t});
                }
            } else if (kinds & kUiMask) {
                masks = true;
                // Hides the graphics of this object only; its children are still emitted, clipped
                // to its rectangle.
                hideOwn = hideOwn || !static_cast<Mask*>(c.get())->showMaskGraphic();
            } else if (kinds & kUiRectMask) {
                masks = true;
            }
        }
    }
    if (present & kUiGraphic) {
        for (const auto& c : comps) {
            if (!(UiKindsOf(*c) & kUiGraphic) || !c->enabled()) continue;
            auto* g = static_cast<Graphic*>(c.get());
            Color tint = Color::White();
            // Searched from the back, so when several selectables colour the same graphic, the one
            // visited last wins.
            for (size_t i = ctx.tints.size(); i-- > 0;)
                if (ctx.tints[i].graphic == g) {
                    tint = ctx.tints[i].tint;
                    break;
                }
            emit(*g, frame, st, tint, hideOwn);
        }
    }
    // Done after the object's own graphics are emitted, so a mask clips its children but not
    // itself.
    if (masks) {
        UiRect r = frame.ScreenRect();
        // Nested masks intersect: an inner mask can narrow the visible area but never widen it.
        st.clip = st.clipped ? st.clip.Intersect(r) : r;
        st.clipped = true;
    }
    ++st.depth;
    const auto& kids = go.transform().children();
    for (size_t i = 0; i < kids.size(); ++i) {
        GameObject& child = kids[i]->gameObject();
        // An inactive child takes its whole subtree out of drawing, hit tests and the sync.
        if (!child.activeSelf()) continue;
        Vec2 lp;
        UiFrame cf = UiLayout::ChildFrame(frame, child, &lp);
        // Only the sync writes positions back to the transforms; the other walks just compute
        // frames.
        if (ctx.sync)
            if (auto* rt = FirstOfKind<RectTransform>(child, kUiRectTransform))
                UiLayout::CommitLocalPosition(*rt, lp);
        Walk(child, cf, st, ctx, emit);
    }
    ctx.tints.resize(tintMark);
}

template <class Emit>
void WalkCanvases(UiRuntime& rt, WalkContext& ctx, Emit& emit) {
    for (Canvas* c : rt.RootCanvases()) {
        // Has to come before CanvasFrame below, so that the frame is taken from the synced canvas.
        if (ctx.sync) UiLayout::SyncCanvasTransform(*c);
        Walk(c->gameObject(), UiLayout::CanvasFrame(*c), WalkState{}, ctx, emit);
    }
}

// Brings an angle into the range above -180 up to and including 180: 270 becomes -90, and -180
// becomes 180. fmod keeps the sign of its input, hence both corrections.
float WrapRotation(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r > 180) r -= 360;
    if (r <= -180) r += 360;
    return r;
}

// Order of objects in the hierarchy: scene (active first), then sibling indexes from the root.
std::vector<int> HierarchyKey(const GameObject& go) {
    // Filled from the object up to its root and then reversed, so keys compare from the root down.
    // A child with sibling index 2 under root 1 of the active scene gets {0, 1, 2}, which sorts
    // after its parent's {0, 1}.
    std::vector<int> key;
    const Transform* t = &go.transform();
    for (; t->parent(); t = t->parent()) key.push_back(t->GetSiblingIndex());
    key.push_back(t->GetSiblingIndex());
    Engine* e = Engine::TryCurrent();
    key.push_back(e && t->gameObject().scene() == &e->persistentScene() ? 1 : 0);
    std::reverse(key.begin(), key.end());
    return key;
}

// Finds the nearest active and enabled component of the kind on the object or above it; disabled
// ones are passed over. T must be the class that kind stands for, because the cast is unchecked.
template <class T>
T* EnabledAbove(const GameObject& from, uint16_t kind) {
    for (const Transform* t = &from.transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if ((UiKindsOf(*c) & kind) && c->isActiveAndEnabled()) return static_cast<T*>(c.get());
    return nullptr;
}

}  // namespace

// [SECTION] UiRuntime

void UiRuntime::LateUpdate() {
    UiSystem::SyncLayout();
}

// Only drops the references: no field is deactivated and no pointer callback runs.
void UiRuntime::Shutdown() {
    focused_ = nullptr;
    pressed_ = nullptr;
    dragScroll_ = nullptr;
    lastClicked_ = nullptr;
    pointerHeld_ = dragging_ = false;
}

void UiRuntime::Add(Canvas& c) {
    // A canvas registered twice would otherwise be drawn twice.
    if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end())
        canvases_.push_back(&c);
}
void UiRuntime::Remove(Canvas& c) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &c), canvases_.end());
}
void UiRuntime::Add(TextMesh& t) {
    if (std::find(textMeshes_.begin(), textMeshes_.end(), &t) == textMeshes_.end())
        textMeshes_.push_back(&t);
}
void UiRuntime::Remove(TextMesh& t) {
    textMeshes_.erase(std::remove(textMeshes_.begin(), textMeshes_.end(), &t), textMeshes_.end());
}

// Returns the canvases back to front. With sorting orders 0, 5, 0 the two zeros come first, and
// only those two are then compared by hierarchy.
std::vector<Canvas*> UiRuntime::RootCanvases() const {
    std::vector<Canvas*> out;
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder() < b->sortingOrder();
    });
    // Hierarchy order only where orders tie: finding a root's index walks the scene's roots.
    for (size_t i = 0; i < out.size();) {
        // i to j spans one run of equal sorting orders; a run of one needs no key.
        size_t j = i + 1;
        while (j < out.size() && out[j]->sortingOrder() == out[i]->sortingOrder()) ++j;
        if (j - i > 1) {
            std::vector<std::pair<std::vector<int>, Canvas*>> run;
            for (size_t k = i; k < j; ++k)
                run.emplace_back(HierarchyKey(out[k]->gameObject()), out[k]);
            std::stable_sort(run.begin(), run.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (size_t k = i; k < j; ++k) out[k] = run[k - i].second;
        }
        i = j;
    }
    return out;
}

InputField* UiRuntime::focused() const {
    return focused_.Get();
}

void UiRuntime::SetFocus(InputField* field) {
    if (focused_.Get() == field) return;
    // The focus moves before the old field is deactivated, so code run by that sees the new focus,
    // and a ReleaseFocus for the old field leaves it alone.
    Ref<InputField> previous = focused_;
    focused_ = field;
    if (InputField* p = previous.Get()) p->DeactivateInputField();
}

void UiRuntime::ReleaseFocus(InputField* field) {
    // A field that has already lost the focus cannot clear that of its successor.
    if (focused_.Get() == field) focused_ = nullptr;
}

Selectable* UiRuntime::pressed() const {
    return pressed_.Get();
}

// [SECTION] UiSystem: drawing

UiRuntime* UiSystem::Runtime() {
    Engine* e = Engine::TryCurrent();
    if (!e) {
        Log::Error("UI: no engine is running");
        return nullptr;
    }
    return &e->System<UiRuntime>();
}

// Logs nothing, unlike Runtime; its callers take null to mean that there is nothing to do.
UiRuntime* UiSystem::FindRuntime() {
    Engine* e = Engine::TryCurrent();
    return e ? e->FindSystem<UiRuntime>() : nullptr;
}

std::vector<UiElementView> UiSystem::CollectDrawList() {
    std::vector<UiElementView> out;
    CollectDrawList(out);
    return out;
}

// Clears out first, so a caller can reuse one vector from frame to frame. Without an engine the
// list is empty.
void UiSystem::CollectDrawList(std::vector<UiElementView>& out) {
    out.clear();
    UiRuntime* rt = Runtime();
    if (!rt) return;
    const InputField* focused = rt->focused();
    const Text* caretText = focused ? focused->textComponent() : nullptr;
    int sortingOrder = 0;
    WalkContext ctx;
    // The pressed colour shows only while the pointer is held, and it goes when a scroll drag
    // begins, because PointerMove then clears pressed_.
    ctx.pressed = rt->pointerHeld() ? rt->pressed() : nullptr;
    auto emit = [&](Graphic& g, const UiFrame& f, const WalkState& st, Color tint, bool hidden) {
        if (hidden) return;
        // Graphic, tint and group alphas multiply: 0.8 * 0.5 * 0.5 gives 0.2. Fully transparent
        // graphics are not listed here, though HitTest can still find them.
        float alpha = Clamp01(g.color().a * tint.a * st.alpha);
        if (alpha <= 0) return;
        UiRect r = f.ScreenRect();
        // Only elements wholly outside the clip are dropped; a partly visible one keeps its full
        // rect and carries clipRect along.
        if (st.clipped && (st.clip.width <= 0 || st.clip.height <= 0 || !r.Overlaps(st.clip)))
            return;
        UiElementView v;
        v.object = &g.gameObject();
        v.graphic = &g;
        v.sortingOrder = sortingOrder;
        v.depth = st.depth;
        v.rect = r;
        v.pivot = f.origin;
        v.rotation = WrapRotation(f.rotation);
        v.scale = f.scale;
        v.clipped = st.clipped;
        v.clipRect = st.clip;
        Color c = g.color();
        // The alpha in color already includes tint and groups, so v.alpha repeats it and must not
        // be multiplied in again.
        v.color = {c.r * tint.r, c.g * tint.g, c.b * tint.b, alpha};
        v.alpha = alpha;
        uint16_t kinds = UiKindsOf(g);
        if (kinds & kUiImage) {
            auto* img = static_cast<const Image*>(&g);
            v.kind = UiElementKind::Image;
            v.sprite = img->spriteName();
            v.imageType = img->type();
            v.fillMethod = img->fillMethod();
            v.fillOrigin = img->fillOrigin();
            v.fillAmount = img->fillAmount();
            v.fillClockwise = img->fillClockwise();
            v.preserveAspect = img->preserveAspect();
        } else if (kinds & kUiText) {
            auto* txt = static_cast<const Text*>(&g);
            v.kind = UiElementKind::Text;
            v.text = txt->text();
            // The absolute value keeps the size positive under a mirrored scale: size 20 at scale
            // -1.5 gives 30.
            v.fontSize = txt->fontSize() * std::fabs(f.scale.y);
            v.fontStyle = txt->fontStyle();
            v.alignment = txt->alignment();
            v.horizontalOverflow = txt->horizontalOverflow();
            v.verticalOverflow = txt->verticalOverflow();
            v.lineSpacing = txt->lineSpacing();
            v.caret = txt == caretText;
        } else {
            return;  // a Graphic kind the backend does not know
        }
        out.push_back(v);
    };
    for (Canvas* c : rt->RootCanvases()) {
        // emit reads this variable by reference, so it must be set before the canvas is walked.
        sortingOrder = c->sortingOrder();
        Walk(c->gameObject(), UiLayout::CanvasFrame(*c), WalkState{}, ctx, emit);
    }
}

// Takes placement from each Transform, not from the UI layout, and lists the meshes in the order
// they were registered.
std::vector<TextMeshView> UiSystem::CollectTextMeshes() {
    std::vector<TextMeshView> out;
    UiRuntime* rt = Runtime();
    if (!rt) return out;
    out.reserve(rt->textMeshes().size());
    for (TextMesh* tm : rt->textMeshes()) {
        if (!tm->isActiveAndEnabled()) continue;
        const Transform& t = tm->transform();
        TextMeshView v;
        v.object = &tm->gameObject();
        v.textMesh = tm;
        v.text = tm->text();
        v.position = t.position();
        v.rotation = t.rotation();
        v.scale = t.lossyScale();
        v.lineHeight = tm->lineHeight();
        v.lineSpacing = tm->lineSpacing();
        v.color = tm->color();
        v.anchor = tm->anchor();
        v.alignment = tm->alignment();
        v.overlay = tm->overlay();
        out.push_back(v);
    }
    return out;
}

void UiSystem::SyncLayout() {
    UiRuntime* rt = Runtime();
    if (!rt) return;
    WalkContext ctx;
    ctx.sync = true;
    // The walk is made for its side effects under sync, so nothing is done with the graphics.
    auto none = [](Graphic&, const UiFrame&, const WalkState&, Color, bool) {};
    WalkCanvases(*rt, ctx, none);
}

// [SECTION] UiSystem: hits and pointers

Graphic* UiSystem::HitTest(Vec2 p) {
    UiRuntime* rt = Runtime();
    if (!rt) return nullptr;
    Graphic* best = nullptr;
    WalkContext ctx;
    auto emit = [&](Graphic& g, const UiFrame& f, const WalkState& st, Color, bool) {
        // Alpha and a mask's hidden graphic do not matter here, so an invisible graphic can still
        // take the hit.
        if (!g.raycastTarget() || !st.blocksRaycasts) return;
        if (st.clipped && !st.clip.Contains(p)) return;
        if (f.ScreenRect().Contains(p)) best = &g;  // later in draw order is on top
    };
    WalkCanvases(*rt, ctx, emit);
    return best;
}

bool UiSystem::PointerOverUi(Vec2 p) {
    return HitTest(p) != nullptr;
}

void UiSystem::PointerDown(Vec2 p) {
    UiRuntime* rt = Runtime();
    if (!rt) return;
    rt->pointerHeld_ = true;
    rt->dragging_ = false;
    rt->pressPosition_ = rt->lastPosition_ = p;
    Graphic* hit = HitTest(p);
    // Both are looked up, because a press on a button inside a scroll area may become a click or a
    // drag. They are Refs because the deactivation below may destroy either.
    Ref<Selectable> sel(hit ? EnabledAbove<Selectable>(hit->gameObject(), kUiSelectable) : nullptr);
    Ref<ScrollRect> scroll(hit ? EnabledAbove<ScrollRect>(hit->gameObject(), kUiScrollRect)
                               : nullptr);
    // Pressing the field that already has the focus leaves it focused.
    if (InputField* f = rt->focused(); f && static_cast<Selectable*>(f) != sel.Get())
        f->DeactivateInputField();  // its handlers run here and may change anything
    Selectable* s = sel.Get();
    // A selectable that is not interactable still absorbs the press; it is not passed on to
    // another one higher up.
    rt->pressed_ = (s && s->IsInteractable()) ? s : nullptr;
    rt->dragScroll_ = scroll.Get();
    if (Selectable* pressed = rt->pressed_.Get()) pressed->OnPointerDown(p);
}

void UiSystem::PointerMove(Vec2 p) {
    UiRuntime* rt = Runtime();
    if (!rt || !rt->pointerHeld_) return;
    Vec2 delta = p - rt->lastPosition_;
    rt->lastPosition_ = p;
    // A selectable that follows the drag keeps the movement for itself, so the scroll area around
    // it does not move.
    if (Selectable* s = rt->pressed_.Get(); s && s->followsDrag()) {
        if (s->IsInteractable()) s->OnDrag(p);
        return;
    }
    ScrollRect* scroll = rt->dragScroll_.Get();
    if (!scroll || !scroll->isActiveAndEnabled()) return;
    if (!rt->dragging_) {
        Vec2 total = p - rt->pressPosition_;
        // Until the threshold is reached the press can still end as a click, so a slightly shaky
        // tap works.
        if (std::sqrt(total.x * total.x + total.y * total.y) < kDragThreshold) return;
        rt->dragging_ = true;
        rt->pressed_ = nullptr;  // a drag is not a click
        // The first step covers the whole way since the press, so that the content catches up with
        // the pointer. With a threshold of 10, moves of 4 and then 8 scroll by 12, not 8.
        delta = total;
    }
    scroll->Drag(delta);
}

void UiSystem::PointerUp(Vec2 p) {
    UiRuntime* rt = Runtime();
    if (!rt || !rt->pointerHeld_) return;
    // The last movement counts too: it may cross the threshold and turn this release into the end
    // of a drag.
    PointerMove(p);
    Ref<Selectable> pressed = rt->pressed_;
    bool dragged = rt->dragging_;
    // The state is reset before the click, so its handlers find no pointer held; that is why
    // pressed and dragged are copied first.
    CancelPointer();
    Selectable* s = pressed.Get();
    if (!s || dragged || !s->IsInteractable()) return;
    Graphic* hit = HitTest(p);
    // The release must land on the selectable that was pressed, so sliding off a button before
    // letting go does not click it.
    if (!hit || EnabledAbove<Selectable>(hit->gameObject(), kUiSelectable) != s) return;
    // Recorded before the click, whose handlers may destroy s. TapByPath reads it to learn what
    // was clicked.
    rt->lastClicked_ = s;
    s->OnPointerClick();
}

// Ends the press without a click and without telling the pressed component.
void UiSystem::CancelPointer() {
    UiRuntime* rt = FindRuntime();
    if (!rt) return;
    rt->pointerHeld_ = false;
    rt->dragging_ = false;
    rt->pressed_ = nullptr;
    rt->dragScroll_ = nullptr;
}

// True means that a scroll area was under the pointer, whether or not its content moved.
bool UiSystem::Scroll(Vec2 p, Vec2 wheelDelta) {
    Graphic* hit = HitTest(p);
    ScrollRect* scroll = hit ? EnabledAbove<ScrollRect>(hit->gameObject(), kUiScrollRect) : nullptr;
    if (!scroll) return false;
    scroll->Scroll(wheelDelta);
    return true;
}

// [SECTION] UiSystem: keyboard

InputField* UiSystem::focusedInputField() {
    UiRuntime* rt = FindRuntime();
    return rt ? rt->focused() : nullptr;
}

// False means that no field has the focus and the text went nowhere; Backspace and Enter report
// the same way.
bool UiSystem::TypeText(std::string_view utf8) {
    InputField* f = focusedInputField();
    if (!f) return false;
    f->TypeText(utf8);
    return true;
}

bool UiSystem::Backspace() {
    InputField* f = focusedInputField();
    if (!f) return false;
    f->Backspace();
    return true;
}

bool UiSystem::Enter() {
    InputField* f = focusedInputField();
    if (!f) return false;
    // The result stays true even if the field gives up the focus during this call.
    f->Enter();
    return true;
}

}  // namespace crowdrun
