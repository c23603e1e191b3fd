#pragma once
// The HUD's progress bar: how far the crowd has come from where it started to the finish
// line, with the level's number at the start and the next one at the end. It reads the crowd
// and the finish line of the scene; it stops where the crowd was when the crowd is empty.
#include "platform/scene/component.h"
#include "platform/ui/graphic.h"

namespace crowdrun {

class Player_increas_dec;
class finishLine;

class LevelProgressBar : public Behaviour {
    CROWDRUN_COMPONENT(LevelProgressBar)
public:
    Ref<Image> fill;  // a horizontally filled image
    Ref<Text> levelText;
    Ref<Text> nextLevelText;

    void Fields(FieldVisitor& v) override {
        v("fill", fill);
        v("levelText", levelText);
        v("nextLevelText", nextLevelText);
    }
    void OnStart() override;
    void OnUpdate() override;

    float progress() const { return progress_; }

private:
    Ref<Player_increas_dec> crowd_;
    float startZ_ = 0;
    float finishZ_ = 0;
    bool hasTrack_ = false;
    float progress_ = 0;
};

}  // namespace crowdrun
