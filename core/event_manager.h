#pragma once
// The client event bus: behaviours talk through it instead of holding references to each
// other. Listeners register per event type when created and unregister when destroyed.
//
//     EventManager::Instance().RegisterClientEventListener(ClientEventType::StartGame, this);
//     EventManager::Instance().DispatchClientEvent(ClientEventType::ChangeSkin, {3});
//
// A dispatch calls the listeners of its type from the most recently registered to the first.
// It walks the list as it was when the dispatch began: a listener registered meanwhile waits
// for the next dispatch, and one unregistered (or destroyed) meanwhile is skipped. A listener
// destroyed without unregistering is skipped and dropped when a dispatch meets it.
//
// Registration and removal take constant time however long the list is (a crowd registers
// every runner): each type keeps its listeners in registration order with an index beside
// the list; removal leaves a hole that a later use of the list squeezes out.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/global_object.h"
#include "platform/scene/object.h"
#include "platform/scene/pointer_slots.h"

namespace crowdrun {

enum class ClientEventType : int32_t {
    OpenBigNative = 0,
    OpenBanner = 1,
    HidenBigNative = 2,
    HiddenBanner = 3,
    OpenEmailPanel = 4,
    Skip = 5,
    ShowHelperPanel = 6,
    OpenUserAgreementPanel = 7,
    ShowTip = 8,
    OpenPrivacyPolicyPanel = 9,
    ShowNotEnoughMoneyPanel = 10,
    OpenSettingPanel = 11,
    ShowSettingBtn = 12,
    OpenRewardVideo = 13,
    HidenSetingBtn = 14,
    OpenInters = 15,
    ReturnGame = 16,
    SetTimer = 17,
    PauseGame = 18,
    StopShowBanner = 19,
    OpenGameUI = 20,
    HidenGameUI = 21,
    StartGame = 22,
    OpenRewardChest = 23,
    AddCoin = 24,
    AddPeople = 25,
    ChangeSkin = 26,
    RefeshCoin = 27,
    UpdateCoin = 28,
};

inline constexpr int kClientEventTypeCount = 29;

// The enumerator's name ("AddPeople"); the number for a value outside the enumeration.
std::string ClientEventTypeName(ClientEventType type);

// One loosely typed value of an event. AddCoin, ChangeSkin and UpdateCoin carry one int;
// ShowTip and SetTimer one std::string; every other event an empty array.
using EventParam = std::variant<int, std::string, float, bool>;
using ParamArray = std::vector<EventParam>;

class IClientEventListener {
public:
    virtual ~IClientEventListener() { alive_.MarkGone(); }
    virtual void OnClientEventHandler(ClientEventType type, const ParamArray& param) = 0;

protected:
    IClientEventListener() = default;
    // A copy is a different listener with its own registrations (none).
    IClientEventListener(const IClientEventListener&) : IClientEventListener() {}
    IClientEventListener& operator=(const IClientEventListener&) { return *this; }

private:
    friend class EventManager;
    // Made at the first registration and marked gone with the listener, so the bus can tell
    // a destroyed listener from a live one.
    LifeToken alive_;
};

class EventManager : public GlobalObject<EventManager> {
public:
    EventManager() = default;
    ~EventManager() override;

    // Twice for the same type: logs the duplicate line and keeps the single registration.
    void RegisterClientEventListener(ClientEventType type, IClientEventListener* listener);
    // Unknown type or listener: nothing happens.
    void UnRegisterClientEventListener(ClientEventType type, IClientEventListener* listener);
    void DispatchClientEvent(ClientEventType type, const ParamArray& param);

    // Live listeners of `type` (diagnostics and tests).
    size_t ListenerCount(ClientEventType type) const;

private:
    struct Entry {
        IClientEventListener* listener;  // null: unregistered, a hole until the list is squeezed
        LifeToken alive;
    };
    struct Listeners {
        std::vector<Entry> entries;  // registration order
        PointerSlots slot;           // listener -> its place in entries
        size_t holes = 0;
        int dispatching = 0;  // dispatches under way; the list is squeezed only outside them
    };
    static Listeners* ListOf(std::array<std::unique_ptr<Listeners>, kClientEventTypeCount>& all,
                             ClientEventType type, bool make);
    static void Drop(Listeners& list, uint32_t slot);
    static void Squeeze(Listeners& list);

    std::array<std::unique_ptr<Listeners>, kClientEventTypeCount> _clientEventListener;
    // Cleared when the manager goes, so a dispatch under way stops calling anyone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace crowdrun
