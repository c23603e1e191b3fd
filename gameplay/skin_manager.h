#pragma once
// Holds the runners' skin materials for the whole process, indexed by skin index.
#include <vector>

#include "platform/render/material.h"
#include "platform/scene/component.h"

namespace crowdrun {

class SkinManager : public Behaviour {
    CROWDRUN_COMPONENT(SkinManager)
public:
    std::vector<AssetRef<Material>> skiens;
    static inline Ref<SkinManager> _instance;

    void Fields(FieldVisitor& v) override { v("skiens", skiens); }
    void OnCreate() override;

    // An index outside the list logs an error and gives an empty reference.
    AssetRef<Material> GetMaterial(int index) const;
    bool HasMaterial(int index) const {
        return index >= 0 && static_cast<size_t>(index) < skiens.size();
    }
};

}  // namespace crowdrun
