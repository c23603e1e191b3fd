#pragma once
// A fresh game state for one meta test: an engine, a settings store of its own, a fresh event
// bus, the desktop SDK with the network up, and helpers that build small UI objects in code.
// With `grantVideos` the SDK reports every rewarded video as watched at once ("1"); without it
// a video request only opens the placeholder, and the test answers through Answer().
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/global_object.h"
#include "core/kaleo_tool.h"
#include "gameplay/player_increas_dec.h"
#include "meta/coin_manager.h"
#include "meta/skins.h"
#include "platform/engine/engine.h"
#include "platform/haptics/haptics.h"
#include "platform/log/log.h"
#include "platform/net/network.h"
#include "platform/platform_components.h"
#include "platform/random/random.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "sdk/nimbo_sdk_interface.h"
#include "sdk/sdk_interface_default.h"
#include "sdk/sdk_setup.h"
#include "tests/support/event_log.h"
#include "tests/support/game_test.h"

namespace crowdrun {

constexpr float kFrame = 1.0f / 60.0f;

class MetaFixture : public GameTest {
protected:
    explicit MetaFixture(bool grantVideos = true) {
        RegisterPlatformComponents();
        NimboSDKInterface::InstallForTesting(std::make_unique<SDKInterfaceDefault>(grantVideos));
        Network::OverrideReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        changeObj_color::popnum = 0;
        Random::Seed(7);
        Haptics::SetBackend(&haptics);
        Log::SetConsoleEnabled(false);
    }

    // Answers the pending rewarded video as the SDK's receiver would.
    static void Answer(const std::string& code) {
        auto callback = NimboSDKInterface::Instance().OnRewardVideo;
        ASSERT_TRUE(callback) << "no rewarded video was asked for";
        callback(code);
    }

    GameObject* MakeCanvas(const std::string& name = "Canvas") {
        GameObject* c = GameObject::Create(name);
        c->AddComponent<crowdrun::Canvas>();
        c->AddComponent<RectTransform>()->StretchToParent();
        return c;
    }
    static GameObject* UiObject(const std::string& name, GameObject* parent) {
        GameObject* o = GameObject::Create(name, parent ? &parent->transform() : nullptr);
        o->AddComponent<RectTransform>();
        return o;
    }
    static Button* MakeButton(const std::string& name, GameObject* parent) {
        GameObject* o = UiObject(name, parent);
        o->AddComponent<Image>();
        return o->AddComponent<Button>();
    }
    static Text* MakeText(const std::string& name, GameObject* parent) {
        return UiObject(name, parent)->AddComponent<Text>();
    }
    // A build list of `count` code-built scenes: index 0 an empty start scene, every other a
    // level that holds only a crowd controller with its leading runner.
    static void InstallCodeLevels(int count) {
        std::vector<SceneEntry> list;
        list.push_back({"Start", "", [](Scene&, std::string&) { return true; }});
        for (int i = 1; i < count; ++i)
            list.push_back({"Level" + std::to_string(i), "", [](Scene&, std::string&) {
                                GameObject* crowd = GameObject::Create("Crowd");
                                GameObject::Create("Runner", &crowd->transform())->SetTag("man");
                                crowd->AddComponent<Player_increas_dec>();
                                return true;
                            }});
        SceneManager::SetBuildList(std::move(list));
    }
    // Loads a scene now and runs one frame, as the game would be after its first frame.
    void EnterScene(int index) {
        ASSERT_TRUE(engine.LoadSceneNow(index));
        engine.RunFrame(kFrame);
    }
    static int ActiveIndex() { return SceneManager::GetActiveScene().buildIndex(); }

    static std::string TextOf(const Ref<Text>& t) { return t ? t->text() : std::string("<none>"); }

    RecordingHapticsBackend haptics;
};

}  // namespace crowdrun
