#pragma once
// Colours a gate's panel by what it does once its kind is known (random gates draw theirs
// before their first frame): adding and multiplying in `goodMaterial`, subtracting and
// dividing in `badMaterial`. A gate with no kind keeps the panel it was given.
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/scene/component.h"

namespace crowdrun {

class GateTint : public Behaviour {
    CROWDRUN_COMPONENT(GateTint)
public:
    Ref<MeshRenderer> panel;
    AssetRef<Material> goodMaterial;
    AssetRef<Material> badMaterial;

    void Fields(FieldVisitor& v) override {
        v("panel", panel);
        v("goodMaterial", goodMaterial);
        v("badMaterial", badMaterial);
    }
    // After the frame's updates: every gate has drawn its kind by then.
    void OnLateUpdate() override;

private:
    bool applied_ = false;
};

}  // namespace crowdrun
