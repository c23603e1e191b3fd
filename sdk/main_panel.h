#pragma once
// The SDK demo panel: its buttons call these operations by name (login, ads, exit, scenes).
// It is not part of the game's own flow.
#include "platform/scene/component.h"

namespace crowdrun {

class MainPanel : public Behaviour {
    CROWDRUN_COMPONENT(MainPanel)
public:
    static constexpr const char* kAdScene = "ExampleAD";
    static constexpr const char* kMainScene = "main";

    void OnStart() override;
    void Login() {}
    void ShowBanner() {}
    void GoToADPanel();
    void ShowInters();
    void Exit();
    void BackMainPanel();

    void DeclareMethods(MethodTable& t) override;
};

}  // namespace crowdrun
