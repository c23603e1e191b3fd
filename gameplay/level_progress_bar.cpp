/*
 * Measures the track once at start, along world Z from the crowd root to the finish line, and then
 * turns the root's position into a fill amount each frame. Without both ends the bar stays at
 * zero.
 */
#include "gameplay/level_progress_bar.h"

#include <algorithm>
#include <string>

#include "core/kaleo_tool.h"
#include "gameplay/finish_line.h"
#include "gameplay/player_increas_dec.h"
#include "platform/engine/engine.h"
#include "platform/storage/prefs.h"

namespace crowdrun {

void LevelProgressBar::OnStart() {
    // Read once: the win counts the level before the finale is over.
    const int64_t level = int64_t{Prefs::GetInt(KaleoTool::kLvlCount, 0)} + 1;
    if (Text* t = levelText.Get()) t->SetText(std::to_string(level));
    if (Text* t = nextLevelText.Get()) t->SetText(std::to_string(level + 1));
    crowd_ = FindObjectOfType<Player_increas_dec>();
    const finishLine* finish = FindObjectOfType<finishLine>();
    hasTrack_ = crowd_ && finish;
    if (hasTrack_) {
        startZ_ = crowd_->transform().position().z;
        finishZ_ = finish->transform().position().z;
        // A finish level with or behind the start would make the divisor in OnUpdate zero or
        // negative.
        hasTrack_ = finishZ_ > startZ_;
    }
    progress_ = 0;
    if (Image* f = fill.Get()) f->SetFillAmount(0);
}

void LevelProgressBar::OnUpdate() {
    Player_increas_dec* crowd = crowd_.Get();
    if (!hasTrack_ || !crowd || crowd->crowdCount() == 0) return;
    const float z = crowd->transform().position().z;
    // With the start at 10 and the finish at 210, a crowd at 60 gives 50 / 200 = 0.25; running
    // past the finish stays at 1.
    progress_ = std::clamp((z - startZ_) / (finishZ_ - startZ_), 0.0f, 1.0f);
    if (Image* f = fill.Get()) f->SetFillAmount(progress_);
}

}  // namespace crowdrun
