/*
 * Checks the cross-promotion targets of CrossAds and the buttons that open them, from the bare
 * table up to taps on the real screens. No browser is involved: the fixture's recorder puts each
 * address that gets through into `opened`, and the tests compare that list. The later tests
 * replace addresses through environment variables and feed in a bad target name, to show what is
 * refused.
 */
#include "ui/store_links.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/scene/component_registry.h"
#include "platform/ui/selectable.h"
#include "tests/ui/ui_shell_fixture.h"
#include "ui/shell_settings.h"

namespace crowdrun {
namespace {

using StoreLinksTest = UiShellTest;

// Matches anywhere in the address, so a query part is found whatever its position, and "&hl=en"
// also matches a longer value that begins with it.
bool Has(const std::string& url, const std::string& part) {
    return url.find(part) != std::string::npos;
}

TEST_F(StoreLinksTest, TwelveTargetsOfTheirKinds) {
    // Sets drop duplicates, so a size of 12 at the end proves that no two targets share a name or
    // an address.
    std::set<std::string> names, urls;
    int details = 0, english = 0, developer = 0, social = 0;
    for (int i = 0; i < CrossAds::kTargetCount; ++i) {
        auto target = static_cast<CrossAds::AdsGameName>(i);
        auto url = CrossAds::UrlOf(target);
        ASSERT_TRUE(url);
        names.insert(CrossAds::Targets()[i].name);
        urls.insert(*url);
        // Turning the table's name back into a target must give the same one, which ties the order
        // of the table to the enum values.
        EXPECT_EQ(CrossAds::ParseName(CrossAds::Targets()[i].name), target);
        if (Has(*url, "https://play.google.com/store/apps/details?id=")) {
            ++details;
            // The bool adds 0 or 1, so this counts language-tagged addresses among the app pages
            // only.
            english += Has(*url, "&hl=en");
        } else if (Has(*url, "https://play.google.com/store/apps/developer?id=")) {
            ++developer;
            EXPECT_TRUE(Has(*url, "&hl="));
        } else if (Has(*url, "utm_medium=copy_link")) {
            ++social;
        }
    }
    EXPECT_EQ(names.size(), 12u);
    EXPECT_EQ(urls.size(), 12u);
    // The three kinds add up to 10 + 1 + 1 = 12, so no target falls outside the branches above.
    EXPECT_EQ(details, 10);
    EXPECT_EQ(english, 3);
    EXPECT_EQ(developer, 1);
    EXPECT_EQ(social, 1);
    // 12 and -1 lie just outside the valid range 0 to 11, and a cast can produce them, so UrlOf
    // has to check its argument.
    EXPECT_FALSE(CrossAds::UrlOf(static_cast<CrossAds::AdsGameName>(12)));
    EXPECT_FALSE(CrossAds::UrlOf(static_cast<CrossAds::AdsGameName>(-1)));
    EXPECT_FALSE(CrossAds::ParseName("lanternleap"));
}

TEST_F(StoreLinksTest, EveryPromotionButtonOpensItsTargetFromThePromotionScreen) {
    Place("shell_level_ui");
    // Click handlers are attached in OnStart, as BtnSetting does, so a frame has to run before the
    // first tap.
    engine.RunFrame(0.02f);
    ASSERT_TRUE(Tap("BtnSetting"));
    engine.RunFrame(0.02f);
    ASSERT_TRUE(Tap("MoreGamesButton"));
    ASSERT_TRUE(Shown("MoreGamesPanel"));
    engine.RunFrame(0.02f);
    for (int i = 0; i < CrossAds::kTargetCount; ++i) {
        const std::string name = CrossAds::Targets()[i].name;
        SCOPED_TRACE(name);
        // Clearing on each round lets the comparison below prove that this tap opened one address
        // and no more.
        opened.clear();
        ASSERT_TRUE(Tap("CrossAd_" + name));
        EXPECT_EQ(opened, std::vector<std::string>{
                              *CrossAds::UrlOf(static_cast<CrossAds::AdsGameName>(i))});
    }
    opened.clear();
    ASSERT_TRUE(Tap("MoreGamesPanel/Window/MoreGame"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(Has(opened[0], "https://apps.apple.com/cn/developer/"));
    ASSERT_TRUE(Tap("MoreGamesPanel/Window/CloseButton"));
    EXPECT_FALSE(Shown("MoreGamesPanel"));
}

TEST_F(StoreLinksTest, AddressesComeFromTheirSettingsAndStillPassTheOpenersCheck) {
    const auto target = CrossAds::AdsGameName::RiverRelay;
    EXPECT_EQ(CrossAds::VariableOf(target), "CROWDRUN_CROSS_AD_RIVERRELAY");
    GameObject* go = GameObject::Create("Promo");
    go->AddComponent<Button>();
    auto* ad = go->AddComponent<CrossAds>();
    ad->myAds = target;
    GameObject* more = GameObject::Create("More");
    more->AddComponent<Button>();
    more->AddComponent<MoreGame>();
    engine.RunFrame(0.02f);
    {
        // The variables are set after the buttons have started and before the clicks, so this
        // passes only if the address is read at click time.
        ScopedEnv a(CrossAds::VariableOf(target), "https://example.org/river");
        ScopedEnv b(ShellSettings::kMoreGameVariable, "https://example.org/dev");
        go->GetComponent<Button>()->Click();
        more->GetComponent<Button>()->Click();
    }
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://example.org/river", "https://example.org/dev"}));
    {
        ScopedEnv a(CrossAds::VariableOf(target), "javascript:alert(1)");
        go->GetComponent<Button>()->Click();
    }
    // The list was not cleared, so it still holds the two earlier addresses, and a third would
    // mean the refused one got through.
    EXPECT_EQ(opened.size(), 2u) << "an address of another scheme is refused";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "open url refused"));
}

TEST_F(StoreLinksTest, AnUnknownTargetInTheSceneOpensNothing) {
    GameObject* go = nullptr;
    {
        // While this scope is open the component has not come to life, so the bad name is in place
        // before it first reads its fields.
        ConstructionScope scope(engine);
        go = GameObject::Create("Promo");
        go->AddComponent<Button>();
        Component* made = go->AddComponentInstance(ComponentRegistry::Create("CrossAds"));
        // The cast relies on CrossAds presenting myAds to visitors as a std::string, although code
        // sets the member as an enum value. If the type shown to visitors changes, this write must
        // change with it.
        struct SetName : FieldVisitor {
            void Visit(const FieldInfo& f) override {
                if (std::string(f.name) == "myAds")
                    *static_cast<std::string*>(f.ptr) = "NoSuchGame";
            }
        } set;
        made->Fields(set);
    }
    engine.RunFrame(0.02f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoSuchGame"));
    go->GetComponent<Button>()->Click();
    // The click is harmless: an unknown name is logged and the button does not fall back to
    // another target.
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace crowdrun
