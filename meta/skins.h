#pragma once
// How the runners and the scenery look. SkinItem puts the stored skin on a runner model and
// follows ChangeSkin. BgSelection slides a background bar in and out, swaps the background
// material and can scroll the first background's texture; BGScrolling scrolls its own
// renderer's texture; changeObj_color is a sliding panel that shows one object out of a list
// and remembers the choice (in memory) across scene loads. Scene controls call BgCall,
// BgChange, PanelOpenClose and Changeobj by name; BgChange and Changeobj take the index as
// the handler's text argument ("2").
#include <cstdint>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "platform/math/vec.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/ui/selectable.h"

namespace crowdrun {

class SkinItem : public Behaviour, public IClientEventListener {
    CROWDRUN_COMPONENT(SkinItem)
public:
    Ref<SkinnedMeshRenderer> render;
    AssetRef<Material> material;

    void Fields(FieldVisitor& v) override { v("render", render); }

    void OnStart() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnClientEventHandler(ClientEventType type, const ParamArray& param) override;

private:
    // Out-of-range indexes and a missing skin manager log an error and change nothing.
    void Apply(int index);
};

class BgSelection : public Behaviour {
    CROWDRUN_COMPONENT(BgSelection)
public:
    static constexpr float kShownX = -15;
    static constexpr float kHiddenX = 200;
    static constexpr float kSlideSeconds = 0.5f;

    float speed = 0.03f;
    float start = 0;
    Vec2 offset{0, 0};
    Ref<GameObject> Bar;
    bool isBgOnScreen = false;
    bool isBgScrol = false;
    std::vector<AssetRef<Material>> bgMaterials;
    std::vector<Ref<GameObject>> Bg;

    void Fields(FieldVisitor& v) override {
        v("speed", speed);
        v("start", start);
        v("offset", offset);
        v("Bar", Bar);
        v("isBgOnScreen", isBgOnScreen);
        v("isBgScrol", isBgScrol);
        v("bgMaterials", bgMaterials);
        v("Bg", Bg);
    }
    void DeclareMethods(MethodTable& t) override;

    void OnStart() override;
    void OnUpdate() override;

    void BgCall();
    void BgChange(int num);

private:
    void BgChangeByText(const std::string& num);
};

class BGScrolling : public Behaviour {
    CROWDRUN_COMPONENT(BGScrolling)
public:
    float speed = 0.5f;
    float start = 0;
    Vec2 offset{0, 0};

    void Fields(FieldVisitor& v) override {
        v("speed", speed);
        v("start", start);
        v("offset", offset);
    }
    void OnUpdate() override;
};

class changeObj_color : public Behaviour {
    CROWDRUN_COMPONENT(changeObj_color)
public:
    static constexpr float kOpenX = 0;
    static constexpr float kClosedX = -1083;
    static constexpr float kSlideSeconds = 0.5f;

    Ref<Button> openButton;
    Ref<Button> closeButton;
    Ref<GameObject> panelMain;
    static inline int32_t popnum = 0;
    std::vector<Ref<GameObject>> allobj;

    void Fields(FieldVisitor& v) override {
        v("openButton", openButton);
        v("closeButton", closeButton);
        v("allobj", allobj);
    }
    void DeclareMethods(MethodTable& t) override;

    void OnStart() override;
    void PanelOpenClose();
    void Changeobj(int num);

private:
    void ChangeobjByText(const std::string& num);
};

}  // namespace crowdrun
