/*
 * Enters the UI shell's behaviour types in the ComponentRegistry, one template call per type, so
 * that scene files and prefabs can refer to them. A new shell behaviour needs its header included
 * above and a call in the function below. The calls do not use each other's results; the blank
 * lines only group them.
 */
#include "ui/ui_shell_components.h"

#include "platform/scene/component_registry.h"
#include "ui/ad_placeholder_panels.h"
#include "ui/button_tap_sound.h"
#include "ui/compliance_panels.h"
#include "ui/effect_clips.h"
#include "ui/feedback.h"
#include "ui/id_card.h"
#include "ui/message_panels.h"
#include "ui/settings_menu.h"
#include "ui/sound_manager.h"
#include "ui/store_links.h"
#include "ui/ui_button_navigation.h"
#include "ui/ui_helpers.h"

namespace crowdrun {

void RegisterUiShellComponents() {
    // UiCanvasPanel itself is not in the list: its constructor is protected and takes the event
    // list and the kept flag, so only the panels derived from it can be created.
    ComponentRegistry::Register<UiCanvas_BigNative>();
    ComponentRegistry::Register<UiCanvas_Banner>();
    ComponentRegistry::Register<UiCanvas_Inters>();
    ComponentRegistry::Register<UiCanvas_RewardVideo>();
    ComponentRegistry::Register<PlaceholderCountdown>();
    ComponentRegistry::Register<UiCanvas_Tip>();
    ComponentRegistry::Register<UiCanvas_CodeNotEnough>();

    ComponentRegistry::Register<UiCanvas_EmailPanel>();
    ComponentRegistry::Register<UiCanvas_UserAgreement>();
    ComponentRegistry::Register<UiCanvas_PrivacyPolicy>();
    ComponentRegistry::Register<UiCanvas_SettingPanel>();
    ComponentRegistry::Register<UserAgreementButton>();
    ComponentRegistry::Register<PrivacyPolicyButton>();
    ComponentRegistry::Register<EmailButton>();
    ComponentRegistry::Register<BtnSetting>();

    ComponentRegistry::Register<SettingsMenu>();
    ComponentRegistry::Register<SettingsMenuItem>();
    ComponentRegistry::Register<UIButtonNavigation>();
    // This call and the next five cover the behaviours declared in ui_helpers.h, in the same
    // order.
    ComponentRegistry::Register<ToogleHelper>();
    ComponentRegistry::Register<ButtonManager>();
    ComponentRegistry::Register<HidePanel>();
    ComponentRegistry::Register<TextHideOnClick>();
    ComponentRegistry::Register<PellTextLineFeed>();
    ComponentRegistry::Register<OpenTarget>();

    ComponentRegistry::Register<SoundManager>();
    ComponentRegistry::Register<ButtonTapSound>();
    // The effect clips are registered through a function of their own, so a new clip type belongs
    // there and not in this list.
    RegisterEffectClips();
    ComponentRegistry::Register<feedback>();
    ComponentRegistry::Register<FeedbackAgain>();
    ComponentRegistry::Register<IdCard>();
    ComponentRegistry::Register<CrossAds>();
    ComponentRegistry::Register<MoreGame>();
}

}  // namespace crowdrun
