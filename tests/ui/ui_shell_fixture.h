#pragma once
// A fresh engine, settings store and SDK for one UI shell test: the desktop SDK implementation
// with the test flag clear (so ad requests open the placeholder panels), the network up, every
// URL the game opens recorded instead of opened, and the shell's prefabs at hand.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/add_vibrations.h"
#include "core/event_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/net/network.h"
#include "platform/net/url_opener.h"
#include "platform/platform_components.h"
#include "platform/scene/prefab.h"
#include "platform/scene/scene.h"
#include "platform/storage/prefs.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_system.h"
#include "sdk/nimbo_sdk_interface.h"
#include "sdk/sdk_interface_default.h"
#include "sdk/sdk_setup.h"
#include "tests/support/event_log.h"
#include "tests/support/game_test.h"
#include "ui/feedback.h"
#include "ui/privacy_policy_tool.h"
#include "ui/ui_shell_components.h"

namespace crowdrun {

// Sets an environment variable for one test and restores what was there.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        had_ = std::getenv(name_.c_str()) != nullptr;
        setenv(name_.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

class UiShellTest : public GameTest {
protected:
    UiShellTest() {
        static const bool registered = [] {
            RegisterPlatformComponents();
            RegisterUiShellComponents();
            InstallPrefabLoader();
            return true;
        }();
        (void)registered;
        NimboSDKInterface::InstallForTesting(
            std::make_unique<SDKInterfaceDefault>(/*isTest=*/false));
        Network::OverrideReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        UrlOpener::SetRecorder([this](const std::string& url) { opened.push_back(url); });
        feedback::ResetStartCountForTesting();
        PrivacyPolicyTool::UserAgreementContent.clear();
        PrivacyPolicyTool::PrivacyPolicyContent.clear();
        PrivacyPolicyTool::UserAgreementHeight = 0;
        PrivacyPolicyTool::PrivacyPolicyHeight = 0;
    }
    // The recorder writes into `opened`, which is gone before the base's own reset runs.
    ~UiShellTest() override { UrlOpener::SetRecorder(nullptr); }

    // A live copy of assets/prefabs/<name>.json, named as a scene file's instance is.
    GameObject* Place(const std::string& prefab) {
        auto asset = AssetRef<Prefab>::Load(prefab);
        if (!asset) {
            ADD_FAILURE() << "prefab " << prefab << " cannot be loaded";
            return nullptr;
        }
        GameObject* made = asset->Instantiate();
        made->SetName(asset->Root()->name());
        return made;
    }
    GameObject* FindAny(const std::string& path) { return UiSystem::FindIncludingInactive(path); }
    bool Shown(const std::string& path) {
        GameObject* o = FindAny(path);
        return o && o->activeInHierarchy();
    }
    // A player's tap on the object, once the layout is up to date.
    bool Tap(const std::string& path) {
        UiSystem::SyncLayout();
        return UiSystem::TapByPath(path);
    }

    std::vector<std::string> opened;
};

}  // namespace crowdrun
