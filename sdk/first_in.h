#pragma once
// The start scene's behaviour. When created it wires the SDK's start-up and login answers to
// log lines, asks for the login and a splash ad once per process, loads "1MainMenu" one frame
// later and asks for a banner five seconds after that unless a level started first
// (StopShowBanner). Its object must be a root of the start scene: the first start keeps it
// across scene loads so the banner wait goes on over the main menu.
#include "core/event_manager.h"
#include "platform/scene/component.h"
#include "platform/time/routine.h"

namespace crowdrun {

class FirstIn : public Behaviour, public IClientEventListener {
    CROWDRUN_COMPONENT(FirstIn)
public:
    static constexpr const char* kMainMenuScene = "1MainMenu";
    static constexpr float kBannerWait = 5.0f;

    // The running banner wait, kept so StopShowBanner can stop it.
    RoutineHandle cor;

    void OnCreate() override;
    void OnDestroy() override;
    void OnClientEventHandler(ClientEventType type, const ParamArray& param) override;

    Routine WaitLoad();
    Routine WaitShowBanner();
};

}  // namespace crowdrun
