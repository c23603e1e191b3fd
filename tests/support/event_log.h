#pragma once
// Records the client events of the given types, in order, with their parameters, while it
// lives. For tests of the game's folders (it needs the event bus of core/).
#include <algorithm>
#include <variant>
#include <vector>

#include "core/event_manager.h"

namespace crowdrun {

class EventLog : public IClientEventListener {
public:
    explicit EventLog(std::vector<ClientEventType> types) : types_(std::move(types)) {
        for (auto t : types_) EventManager::Instance().RegisterClientEventListener(t, this);
    }
    ~EventLog() override {
        for (auto t : types_) EventManager::Instance().UnRegisterClientEventListener(t, this);
    }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    void OnClientEventHandler(ClientEventType type, const ParamArray& param) override {
        seen.push_back(type);
        params.push_back(param);
    }
    int Count(ClientEventType type) const {
        return static_cast<int>(std::count(seen.begin(), seen.end(), type));
    }
    // The int parameter of the last event of that type; -1 if none.
    int LastInt(ClientEventType type) const {
        for (size_t i = seen.size(); i-- > 0;)
            if (seen[i] == type && !params[i].empty())
                if (const int* v = std::get_if<int>(&params[i][0])) return *v;
        return -1;
    }
    std::vector<ClientEventType> seen;
    std::vector<ParamArray> params;

private:
    std::vector<ClientEventType> types_;
};

}  // namespace crowdrun
