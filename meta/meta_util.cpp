#include "meta/meta_util.h"

#include "sdk/nimbo_sdk_interface.h"
#include "sdk/sdk_manager.h"

namespace crowdrun {
namespace meta {

void RequestRewardVideo(Component& owner,
                        void (*onCode)(Component& owner, const std::string& code)) {
    Ref<Component> self(&owner);
    NimboSDKInterface::Instance().OnRewardVideo = [self, onCode](const std::string& code) {
        if (Component* c = self.Get()) onCode(*c, code);
    };
    SDKManager::Instance().ShowReward();
}

}  // namespace meta
}  // namespace crowdrun
