/*
 * Enters the behaviour types of the meta screens in the engine's ComponentRegistry through a
 * single function that keeps no state of its own. A behaviour added to these screens needs a
 * Register line here and its header among the includes, since each registration is a template call
 * on the type itself.
 */
#include "meta/meta_components.h"

#include "meta/coin_fly.h"
#include "meta/coin_manager.h"
#include "meta/level_panels.h"
#include "meta/reward_chest.h"
#include "meta/routines/coroutine_debugger.h"
#include "meta/routines/coroutine_helper.h"
#include "meta/skins.h"
#include "meta/timed_rewards.h"
#include "meta/ui_canvas_game_ui.h"
#include "platform/scene/component_registry.h"

namespace crowdrun {

void RegisterMetaComponents() {
    ComponentRegistry::Register<UiCanvas_GameUI>();
    ComponentRegistry::Register<CoinManager>();
    ComponentRegistry::Register<CoinBurst>();
    ComponentRegistry::Register<WinPanel>();
    ComponentRegistry::Register<LossPanel>();
    ComponentRegistry::Register<GamePanel>();
    ComponentRegistry::Register<assignButonFunc>();
    ComponentRegistry::Register<UiCanvas_RewardChest>();
    ComponentRegistry::Register<ChestItem>();
    ComponentRegistry::Register<SkinItem>();
    ComponentRegistry::Register<BgSelection>();
    ComponentRegistry::Register<BGScrolling>();
    ComponentRegistry::Register<changeObj_color>();
    ComponentRegistry::Register<TimeBaseLockSystem>();
    ComponentRegistry::Register<coinLoackSys>();
    ComponentRegistry::Register<oneTimeFreeReward>();
    ComponentRegistry::Register<RewardedVideoAdsSingle>();
    ComponentRegistry::Register<getRewardButton>();
    ComponentRegistry::Register<GameButtons>();
    ComponentRegistry::Register<ShineUISCript>();
    // CoroutineRunner does not depend on a scene file: its Instance() adds the component to a new
    // persistent object when an engine runs without a live host.
    ComponentRegistry::Register<CoroutineRunner>();
    ComponentRegistry::Register<CoroutineHelper_Debuger>();
}

}  // namespace crowdrun
