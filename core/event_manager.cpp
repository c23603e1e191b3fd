/*
 * Delivers events to listeners, with one list per event type that is created at the first
 * registration. Registering appends an entry and records its position in a pointer index;
 * unregistering blanks the entry and leaves a hole; dispatch walks the entries backwards by
 * position. Index and entries must always agree, so entries change place only in Squeeze, which
 * does nothing while a dispatch on that list is under way. One life token per listener and one
 * shared flag for the manager tell a running dispatch who is still there.
 */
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

// Indexed by the enumerator's number, so the order must match ClientEventType. A name too many
// fails to compile, but a missing one leaves a null pointer at the end.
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
    // __cxa_demangle allocates its result with malloc, so it is freed with free once copied; after
    // a failure the pointer is null and free ignores it.
    std::free(name);
    return out;
}

// As the engine prints a behaviour: its scene object's name, then its class name.
std::string TextOf(const IClientEventListener& listener) {
    // A cross-cast: the listener interface is unrelated to Component, so this gives null for a
    // listener that is not a component, and the class name alone is used.
    if (auto* c = dynamic_cast<const Component*>(&listener))
        return c->gameObject().name() + " (" + c->TypeName() + ")";
    return Demangled(typeid(listener));
}

}  // namespace

std::string ClientEventTypeName(ClientEventType type) {
    auto i = static_cast<int32_t>(type);
    // The signed value is tested before it becomes an index: 29 comes back as "29" and -1 as "-1".
    if (i < 0 || i >= kClientEventTypeCount) return std::to_string(i);
    return kEventNames[static_cast<size_t>(i)];
}

EventManager::~EventManager() {
    // A dispatch that releases the manager from inside a handler must not call anyone else.
    *alive_ = false;
}

EventManager::Listeners* EventManager::ListOf(
    std::array<std::unique_ptr<Listeners>, kClientEventTypeCount>& all, ClientEventType type,
    bool make) {
    const auto i = static_cast<int32_t>(type);
    if (i < 0 || i >= kClientEventTypeCount) return nullptr;
    auto& list = all[static_cast<size_t>(i)];
    // Only registration passes make as true; for the other callers null means that nobody ever
    // registered for this type, or that the type is out of range.
    if (!list && make) list = std::make_unique<Listeners>();
    return list.get();
}

// The entry stays in place so that later positions, and the index of a walk under way, remain
// valid. The pointer must leave the index before it is nulled, because it is the key.
void EventManager::Drop(Listeners& list, uint32_t slot) {
    Entry& e = list.entries[slot];
    list.slot.Erase(e.listener);
    e.listener = nullptr;
    e.alive.Reset();
    ++list.holes;
}

// Both limits must be met: 16 holes among 32 entries are squeezed, 16 among 33 are not.
void EventManager::Squeeze(Listeners& list) {
    // Amortised: only once the holes are a good part of the list, never during a dispatch.
    if (list.dispatching > 0 || list.holes < 16 || list.holes * 2 < list.entries.size()) return;
    uint32_t out = 0;
    for (Entry& e : list.entries) {
        if (!e.listener) continue;
        // The write position never runs ahead of the entry being read, so no unread entry is
        // overwritten and registration order is kept. With A, hole, C, the index of C changes from
        // 2 to 1.
        list.slot.Set(e.listener, out);
        list.entries[out++] = std::move(e);
    }
    list.entries.resize(out);
    list.holes = 0;
}

void EventManager::RegisterClientEventListener(ClientEventType type,
                                               IClientEventListener* listener) {
    if (!listener) {
        Log::Error("A null listener cannot be registered for Client Event(" +
                   ClientEventTypeName(type) + ").");
        return;
    }
    Listeners* list = ListOf(_clientEventListener, type, true);
    if (!list) return;
    if (const uint32_t at = list->slot.Find(listener); at != PointerSlots::kNone) {
        Entry& e = list->entries[at];
        if (!e.alive.Gone()) {
            Log::Warning("The listener(" + TextOf(*listener) +
                         ") has been registered for Client Event(" + ClientEventTypeName(type) +
                         ").");
            return;
        }
        // A listener destroyed without unregistering; a new one now lives at its address.
        Drop(*list, at);
    }
    Squeeze(*list);
    // The size is the position the push_back below will fill. It must be read after Squeeze, which
    // may have shortened the list.
    list->slot.Set(listener, static_cast<uint32_t>(list->entries.size()));
    if (!listener->alive_.Made()) listener->alive_ = LifeToken::Make();
    // The entry holds its own token, so a dispatch can ask whether the listener is gone without
    // touching the listener's memory.
    list->entries.push_back({listener, listener->alive_});
}

void EventManager::UnRegisterClientEventListener(ClientEventType type,
                                                 IClientEventListener* listener) {
    Listeners* list = ListOf(_clientEventListener, type, false);
    if (!list) return;
    const uint32_t at = list->slot.Find(listener);
    if (at == PointerSlots::kNone) return;
    // Inside a dispatch this only blanks the entry, which the walk then skips; the Squeeze that
    // follows returns at once.
    Drop(*list, at);
    Squeeze(*list);
}

void EventManager::DispatchClientEvent(ClientEventType type, const ParamArray& param) {
    Listeners* list = ListOf(_clientEventListener, type, false);
    if (!list) return;
    // Handlers may register (those land past the end the walk started from and wait for the
    // next dispatch), unregister (their slot turns into a hole), dispatch again or release
    // the manager itself.
    struct Walk {
        // Holding a share of the flag keeps it readable after the manager has been destroyed.
        std::shared_ptr<bool> alive;
        Listeners* list;
        ~Walk() {
            // The lists die with the manager, so the counter must not be touched then. Otherwise
            // this runs on every way out, an exception included, and keeps the counter balanced.
            if (!*alive) return;
            --list->dispatching;
            Squeeze(*list);
        }
    } walk{alive_, list};
    // Nested dispatches of one type each add one, so only the end of the outermost brings the
    // count to zero and lets Squeeze act.
    ++list->dispatching;
    // The test comes before the decrement: three entries give 2, 1, 0, and an empty list ends
    // without wrapping. Positions are used because a handler that registers may reallocate the
    // vector.
    for (size_t i = list->entries.size(); i-- > 0;) {
        Entry& e = list->entries[i];
        if (!e.listener) continue;
        if (e.alive.Gone()) {
            Drop(*list, static_cast<uint32_t>(i));
            continue;
        }
        // After this call e may dangle, since the handler may have grown the list or destroyed the
        // manager, so it is not used again in this round.
        e.listener->OnClientEventHandler(type, param);
        if (!*walk.alive) return;
    }
}

size_t EventManager::ListenerCount(ClientEventType type) const {
    const auto i = static_cast<int32_t>(type);
    if (i < 0 || i >= kClientEventTypeCount || !_clientEventListener[static_cast<size_t>(i)])
        return 0;
    // Destroyed listeners are left out of the count but not dropped; a dispatch or a new
    // registration at the same address does that.
    const Listeners& list = *_clientEventListener[static_cast<size_t>(i)];
    return static_cast<size_t>(
        std::count_if(list.entries.begin(), list.entries.end(),
                      [](const Entry& e) { return e.listener && !e.alive.Gone(); }));
}

}  // namespace crowdrun
