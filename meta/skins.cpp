/*
 * Applies materials and texture offsets to runners and scenery, and slides two pieces of UI. Scene
 * controls pass an index as text, which ParseIndex turns into a number before the int overload
 * checks it against its list; SkinItem gets its index from the stored choice or from an event. Bad
 * indexes are logged and leave the current look in place. Both scrollers compute their offset from
 * the clock each frame.
 */
#include "meta/skins.h"

#include <charconv>

#include "core/kaleo_tool.h"
#include "gameplay/skin_manager.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"

namespace crowdrun {
namespace {

bool ParseIndex(const std::string& text, int& out, const char* who) {
    const char* end = text.data() + text.size();
    // The whole text must be a number: "2" gives 2, while "", " 2" and "2a" are refused. For "2a"
    // out has already become 2, so callers may use it only after a true result. "-1" passes here
    // and is left to the caller's range check.
    auto [p, ec] = std::from_chars(text.data(), end, out);
    if (ec != std::errc() || p != end) {
        Log::Error(std::string(who) + ": \"" + text + "\" is not an index");
        return false;
    }
    return true;
}

// The renderer's own material, so scrolling one background never moves a shared asset.
Material* OwnMaterialOf(GameObject* object) {
    Renderer* r = object ? object->GetComponent<Renderer>() : nullptr;
    return r ? r->material() : nullptr;
}

}  // namespace

// [SECTION] SkinItem

void SkinItem::OnStart() {
    EventManager::Instance().RegisterClientEventListener(ClientEventType::ChangeSkin, this);
}

void SkinItem::OnDestroy() {
    EventManager::Instance().UnRegisterClientEventListener(ClientEventType::ChangeSkin, this);
}

void SkinItem::OnEnable() {
    // Reading the current index at each enabling also covers a skin change that happened while
    // this item was not registered for the event.
    Apply(KaleoTool::GetCurrentSkinIndex());
}

void SkinItem::OnClientEventHandler(ClientEventType type, const ParamArray& param) {
    if (type != ClientEventType::ChangeSkin) return;
    const int* index = param.empty() ? nullptr : std::get_if<int>(&param[0]);
    if (!index) {
        Log::Error("SkinItem: ChangeSkin needs a skin index");
        return;
    }
    Apply(*index);
}

void SkinItem::Apply(int index) {
    SkinManager* skins = SkinManager::_instance.Get();
    if (!skins) {
        Log::Error("SkinItem: no SkinManager; the runner keeps its material");
        return;
    }
    if (!skins->HasMaterial(index)) {
        Log::Error("SkinItem: skin index " + std::to_string(index) + " is outside the skin list");
        return;
    }
    // The index check has to come before this cast, which would turn -1 into a huge position.
    material = skins->skiens[static_cast<size_t>(index)];
    // A new runner is copied from a template that mostly wears the chosen skin already.
    if (SkinnedMeshRenderer* r = render.Get(); r && !r->DrawsOnlyShared(material))
        r->SetMaterials({material});
}

// [SECTION] BgSelection

void BgSelection::DeclareMethods(MethodTable& t) {
    t.Add<&BgSelection::BgCall>("BgCall");
    // Bound to the text version, because the scene's handler passes a string. The quoted names are
    // what scenes call, so they must stay as they are when a method is renamed.
    t.Add<&BgSelection::BgChangeByText>("BgChange");
}

void BgSelection::OnStart() {
    // BgCall flips this flag, so setting it to true makes the first call send the bar to kHiddenX
    // and leave the flag false, whatever value the scene had stored.
    isBgOnScreen = true;
    BgCall();
}

void BgSelection::OnUpdate() {
    if (!isBgScrol) return;
    // Taken from total time and not added up per frame, so the frame rate does not matter: with
    // speed 0.03 and start 0, ten seconds give 0.3.
    offset.x = start + Time::time() * speed;
    if (Material* m = OwnMaterialOf(Bg.empty() ? nullptr : Bg[0].Get()))
        m->SetMainTextureOffset(offset);
}

void BgSelection::BgCall() {
    bool wasOnScreen = isBgOnScreen;
    isBgOnScreen = !isBgOnScreen;
    RectTransform* rect = Bar ? Bar->GetComponent<RectTransform>() : nullptr;
    if (!rect) {
        Log::Error("BgSelection: the bar (Bar) has no RectTransform to slide");
        return;
    }
    float x = wasOnScreen ? kHiddenX : kShownX;
    DOTo([rect] { return rect->anchoredPosition().x; },
         [rect](float v) {
             // The position is read again at each tween step, so only x is driven and a change of
             // y made meanwhile is kept.
             Vec2 p = rect->anchoredPosition();
             rect->SetAnchoredPosition({v, p.y});
         },
         x, kSlideSeconds)
        ->SetTarget(rect);
}

void BgSelection::BgChange(int num) {
    if (num < 0 || static_cast<size_t>(num) >= bgMaterials.size()) {
        Log::Error("BgSelection: no background material " + std::to_string(num));
        return;
    }
    size_t count = Bg.size() < 2 ? std::min<size_t>(Bg.size(), 1) : Bg.size();
    for (size_t i = 0; i < count; ++i)
        if (GameObject* o = Bg[i].Get())
            if (Renderer* r = o->GetComponent<Renderer>())
                r->SetMaterial(bgMaterials[static_cast<size_t>(num)]);
}

void BgSelection::BgChangeByText(const std::string& num) {
    int index = 0;
    if (ParseIndex(num, index, "BgSelection.BgChange")) BgChange(index);
}

// [SECTION] BGScrolling

void BGScrolling::OnUpdate() {
    offset.x = start + Time::time() * speed;
    if (Material* m = OwnMaterialOf(&gameObject())) m->SetMainTextureOffset(offset);
}

// [SECTION] changeObj_color

void changeObj_color::DeclareMethods(MethodTable& t) {
    t.Add<&changeObj_color::PanelOpenClose>("PanelOpenClose");
    t.Add<&changeObj_color::ChangeobjByText>("Changeobj");
}

void changeObj_color::OnStart() {
    panelMain = &gameObject();
    // popnum is static and outlives the scene, so it may come from a panel with a longer list.
    // This method only shows the chosen object; the others keep the state the scene gave them.
    if (popnum < 0 || static_cast<size_t>(popnum) >= allobj.size()) {
        Log::Error("changeObj_color: no object " + std::to_string(popnum) + " in the list to show");
        return;
    }
    if (GameObject* o = allobj[static_cast<size_t>(popnum)].Get()) o->SetActive(true);
}

void changeObj_color::PanelOpenClose() {
    GameObject* open = openButton ? &openButton->gameObject() : nullptr;
    GameObject* close = closeButton ? &closeButton->gameObject() : nullptr;
    GameObject* panel = panelMain ? panelMain.Get() : &gameObject();
    // The visible button is the panel's state: an active open button means closed, so the panel
    // slides to 0 and the buttons swap. If neither is active, nothing moves.
    if (open && open->activeSelf()) {
        open->SetActive(false);
        if (close) close->SetActive(true);
        DOLocalMoveX(panel->transform(), kOpenX, kSlideSeconds);
    } else if (close && close->activeSelf()) {
        if (open) open->SetActive(true);
        close->SetActive(false);
        DOLocalMoveX(panel->transform(), kClosedX, kSlideSeconds);
    }
}

void changeObj_color::Changeobj(int num) {
    if (num < 0 || static_cast<size_t>(num) >= allobj.size()) {
        Log::Error("changeObj_color: no object " + std::to_string(num) + " in the list");
        return;
    }
    popnum = num;
    for (auto& ref : allobj) {
        GameObject* o = ref.Get();
        // With object 0 showing and 2 chosen, the first pass hides 0 and shows 2; the pass for 2
        // then finds it active, hides it and shows it again, so 2 ends up visible.
        if (o && o->activeSelf()) {
            o->SetActive(false);
            if (GameObject* chosen = allobj[static_cast<size_t>(num)].Get())
                chosen->SetActive(true);
        }
    }
}

void changeObj_color::ChangeobjByText(const std::string& num) {
    int index = 0;
    if (ParseIndex(num, index, "changeObj_color.Changeobj")) Changeobj(index);
}

}  // namespace crowdrun
