/*
 * Connects a screen to the SDK's rewarded video and drops answers the screen can no longer act on.
 */
#include "meta/meta_util.h"

#include "platform/log/log.h"
#include "platform/scene/scene.h"
#include "sdk/nimbo_sdk_interface.h"
#include "sdk/sdk_manager.h"

namespace crowdrun {
namespace meta {

void RequestRewardVideo(Component& owner,
                        void (*onCode)(Component& owner, const std::string& code)) {
    Ref<Component> self(&owner);
    // A persistent owner can outlive a level change and still be active, so the scene id is
    // compared as well.
    const uint64_t scene = SceneManager::GetActiveScene().id();
    NimboSDKInterface::Instance().OnRewardVideo = [self, scene, onCode](const std::string& code) {
        Component* c = self.Get();
        if (!c || !c->gameObject().activeInHierarchy() ||
            SceneManager::GetActiveScene().id() != scene) {
            Log::Warning("rewarded video: the answer \"" + code +
                         "\" came after the screen that asked for it closed; nothing is paid");
            return;
        }
        onCode(*c, code);
    };
    // Called last, so the callback is in place however soon the answer comes.
    SDKManager::Instance().ShowReward();
}

}  // namespace meta
}  // namespace crowdrun
