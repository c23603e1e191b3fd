#include "core/event_manager.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <typeinfo>

#include "platform/log/log.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

namespace crowdrun {
namespace {

constexpr std::array<const char*, kClientEventTypeCount> kEventNames = {
    "OpenBigNative",
    "OpenBanner",
    "HidenBigNative",
    "HiddenBanner",
    "OpenEmailPanel",
    "Skip",
    "ShowHelperPanel",
    "OpenUserAgreementPanel",
    "ShowTip",
    "OpenPrivacyPolicyPanel",
    "ShowNotEnoughMoneyPanel",
    "OpenSettingPanel",
    "ShowSettingBtn",
    "OpenRewardVideo",
    "HidenSetingBtn",
    "OpenInters",
    "ReturnGame",
    "SetTimer",
    "PauseGame",
    "StopShowBanner",
    "OpenGameUI",
    "HidenGameUI",
    "StartGame",
    "OpenRewardChest",
    "AddCoin",
    "AddPeople",
    "ChangeSkin",
    "RefeshCoin",
    "UpdateCoin",
};

std::string Demangled(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

// As the engine prints a behaviour: its scene object's name, then its class name.
std::string TextOf(const IClientEventListener& listener) {
    if (auto* c = dynamic_cast<const Component*>(&listener))
        return c->gameObject().name() + " (" + c->TypeName() + ")";
    return Demangled(typeid(listener));
}

}  // namespace

std::string ClientEventTypeName(ClientEventType type) {
    auto i = static_cast<int32_t>(type);
    if (i < 0 || i >= kClientEventTypeCount) return std::to_string(i);
    return kEventNames[static_cast<size_t>(i)];
}

EventManager::~EventManager() {
    // A dispatch that releases the manager from inside a handler must not call anyone else.
    for (auto& [type, list] : _clientEventListener)
        for (auto& e : list) *e.registered = false;
}

void EventManager::DropDestroyed(std::vector<Entry>& list) {
    std::erase_if(list, [](const Entry& e) {
        if (!e.alive.expired()) return false;
        *e.registered = false;
        return true;
    });
}

void EventManager::RegisterClientEventListener(ClientEventType type,
                                               IClientEventListener* listener) {
    if (!listener) {
        Log::Error("A null listener cannot be registered for Client Event(" +
                   ClientEventTypeName(type) + ").");
        return;
    }
    auto& list = _clientEventListener[type];
    DropDestroyed(list);
    for (const Entry& e : list) {
        if (e.listener == listener) {
            Log::Warning("The listener(" + TextOf(*listener) +
                         ") has been registered for Client Event(" + ClientEventTypeName(type) +
                         ").");
            return;
        }
    }
    list.push_back({listener, listener->alive_, std::make_shared<bool>(true)});
}

void EventManager::UnRegisterClientEventListener(ClientEventType type,
                                                 IClientEventListener* listener) {
    auto it = _clientEventListener.find(type);
    if (it == _clientEventListener.end()) return;
    auto& list = it->second;
    DropDestroyed(list);
    auto match = std::find_if(list.begin(), list.end(),
                              [&](const Entry& e) { return e.listener == listener; });
    if (match == list.end()) return;
    *match->registered = false;
    list.erase(match);
}

void EventManager::DispatchClientEvent(ClientEventType type, const ParamArray& param) {
    auto it = _clientEventListener.find(type);
    if (it == _clientEventListener.end()) return;
    DropDestroyed(it->second);
    // Only the local copy is used from here on: a handler may change the list, dispatch again
    // or even release the manager itself.
    const std::vector<Entry> snapshot = it->second;
    for (auto e = snapshot.rbegin(); e != snapshot.rend(); ++e) {
        if (!*e->registered || e->alive.expired()) continue;
        e->listener->OnClientEventHandler(type, param);
    }
}

size_t EventManager::ListenerCount(ClientEventType type) const {
    auto it = _clientEventListener.find(type);
    if (it == _clientEventListener.end()) return 0;
    return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(),
                                             [](const Entry& e) { return !e.alive.expired(); }));
}

}  // namespace crowdrun
