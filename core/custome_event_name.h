/*
 * Holds the analytics event names as compile-time string constants, together with an array of them
 * for code that needs to go through the whole set. There is no changing state and nothing to set
 * up; callers use a constant by name or walk All.
 */
#pragma once
// Analytics event names sent through the SDK facade; each value is its own field name.
#include <array>

namespace crowdrun {

class CustomeEventName {
public:
    // The class is only a scope for the constants, so making an object of it does not compile.
    CustomeEventName() = delete;

    // Spelled with a small s, unlike FailureUI_Show and WinUI_Show; changing the text would change
    // the name of the event.
    static constexpr const char* MainUI_show = "MainUI_show";
    static constexpr const char* FailureUI_Show = "FailureUI_Show";
    static constexpr const char* WinUI_Show = "WinUI_Show";
    static constexpr const char* MainUI_Start_Click = "MainUI_Start_Click";
    static constexpr const char* MainUI_GameSel_Click = "MainUI_GameSel_Click";
    static constexpr const char* promote_Vclick = "promote_Vclick";
    static constexpr const char* video_promote_Vclick = "video_promote_Vclick";
    // Missions are named for 1, then every third from 3 to 30, then every fifth from 35 to 60, so
    // numbers such as 2 or 33 have no constant.
    static constexpr const char* Achievement_mission1 = "Achievement_mission1";
    static constexpr const char* Achievement_mission3 = "Achievement_mission3";
    static constexpr const char* Achievement_mission6 = "Achievement_mission6";
    static constexpr const char* Achievement_mission9 = "Achievement_mission9";
    static constexpr const char* Achievement_mission12 = "Achievement_mission12";
    static constexpr const char* Achievement_mission15 = "Achievement_mission15";
    static constexpr const char* Achievement_mission18 = "Achievement_mission18";
    static constexpr const char* Achievement_mission21 = "Achievement_mission21";
    static constexpr const char* Achievement_mission24 = "Achievement_mission24";
    static constexpr const char* Achievement_mission27 = "Achievement_mission27";
    static constexpr const char* Achievement_mission30 = "Achievement_mission30";
    static constexpr const char* Achievement_mission35 = "Achievement_mission35";
    static constexpr const char* Achievement_mission40 = "Achievement_mission40";
    static constexpr const char* Achievement_mission45 = "Achievement_mission45";
    static constexpr const char* Achievement_mission50 = "Achievement_mission50";
    static constexpr const char* Achievement_mission55 = "Achievement_mission55";
    // A new name also needs an entry in All and a larger size there: 25 entries in an array of 24
    // do not compile, while too few leave null pointers at the end.
    static constexpr const char* Achievement_mission60 = "Achievement_mission60";

    // Every name, in declaration order.
    static constexpr std::array<const char*, 24> All = {
        MainUI_show,           FailureUI_Show,        WinUI_Show,
        MainUI_Start_Click,    MainUI_GameSel_Click,  promote_Vclick,
        video_promote_Vclick,  Achievement_mission1,  Achievement_mission3,
        Achievement_mission6,  Achievement_mission9,  Achievement_mission12,
        Achievement_mission15, Achievement_mission18, Achievement_mission21,
        Achievement_mission24, Achievement_mission27, Achievement_mission30,
        Achievement_mission35, Achievement_mission40, Achievement_mission45,
        Achievement_mission50, Achievement_mission55, Achievement_mission60,
    };
};

}  // namespace crowdrun
