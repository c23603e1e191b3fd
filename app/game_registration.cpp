/*
 * Registers component types module by module, then readies an engine by choosing its SDK
 * implementation and creating its systems. RunGame and RunCheckLevels register before they install
 * the scene list, and install the services on a constructed engine before its first scene load.
 */
#include "app/game_registration.h"

#include "core/core_components.h"
#include "gameplay/gameplay_components.h"
#include "meta/meta_components.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/platform_components.h"
#include "platform/render/render_system.h"
#include "platform/tween/tween_system.h"
#include "sdk/sdk_components.h"
#include "sdk/sdk_setup.h"
#include "ui/privacy_policy_tool.h"
#include "ui/ui_shell_components.h"

namespace crowdrun {

void RegisterGameComponents() {
    RegisterPlatformComponents();
    RegisterCoreComponents();
    RegisterSdkComponents();
    RegisterMetaComponents();
    RegisterUiShellComponents();
    RegisterGameplayComponents();
}

void InstallGameServices(Engine& engine, const AppOptions& options, SdkScript sdkScript) {
    // Simulated and Jni map to their own choice and any other mode falls to Default; RunGame has
    // the Android side running before Jni gets here.
    InstallSdk(options.sdk == SdkMode::Simulated ? SdkChoice::Simulated
               : options.sdk == SdkMode::Jni     ? SdkChoice::Bridge
                                                 : SdkChoice::Default,
               std::move(sdkScript));
    PrivacyPolicyTool::LoadUserAgreement();
    // Made up front so that the first frame already reads input and steps every system.
    engine.System<InputSystem>();
    // The returned references are dropped because only the creation matters.
    engine.System<PhysicsWorld>();
    engine.System<TweenSystem>();
    engine.System<AudioSystem>();
    engine.System<RenderSystem>();
}

}  // namespace crowdrun
