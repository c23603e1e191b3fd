/*
 * Feeds argument lists to ParseAppOptions and checks the fields it fills, or a piece of the error
 * text when it refuses them. Some tests parse several times into one options object, which keeps
 * what earlier calls set, while the refusal cases each start from a fresh one.
 */
#include "app/app_options.h"

#include <gtest/gtest.h>

namespace crowdrun {
namespace {

TEST(AppOptions, ParsesTheDocumentedSwitches) {
    AppOptions o;
    std::string err;
    // ASSERT stops the test here, because the fields below mean nothing after a failed parse.
    ASSERT_TRUE(ParseAppOptions({"--headless", "--autoplay", "--levels", "30", "--seed", "7",
                                 "--sdk", "simulated", "--offline", "--data-dir", "/tmp/x"},
                                o, err))
        << err;
    EXPECT_EQ(o.mode, RunMode::Headless);
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.levels, 30);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.sdk, SdkMode::Simulated);
    EXPECT_TRUE(o.offline);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    // Neither switch was given, so these two are the defaults; the second parse below flips both.
    EXPECT_TRUE(o.botSteers);
    EXPECT_FALSE(o.checkLevels);

    ASSERT_TRUE(ParseAppOptions({"--check-levels", "--seeds", "4", "--no-steer"}, o, err)) << err;
    EXPECT_TRUE(o.checkLevels);
    EXPECT_EQ(o.seeds, 4);
    EXPECT_FALSE(o.botSteers);
}

TEST(AppOptions, ScreenshotSwitchesAskForAWindow) {
    AppOptions o;
    std::string err;
    ASSERT_TRUE(ParseAppOptions(
        {"--screenshot", "out.png", "--scene", "3Level", "--size", "720x1280"}, o, err))
        << err;
    EXPECT_EQ(o.mode, RunMode::Window);
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.scene, "3Level");
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_FALSE(o.framesGiven);
    ASSERT_TRUE(ParseAppOptions({"--frames", "5"}, o, err)) << err;
    EXPECT_TRUE(o.framesGiven);
    EXPECT_EQ(o.screenshotEvery, 0);
    // Accepted without --screenshot in this call because o still holds out.png from the first one.
    // On a fresh object the same switch is refused, as the last case of
    // RejectsBadInputWithOneMessage shows.
    ASSERT_TRUE(ParseAppOptions({"--screenshot-every", "3"}, o, err)) << err;
    EXPECT_EQ(o.screenshotEvery, 3);
}

TEST(AppOptions, LogLevelLogFileAndSdkScript) {
    AppOptions o;
    std::string err;
    EXPECT_FALSE(o.logLevel.has_value()) << "unset: the mode's own default";
    // 64 and 8192 are the smallest and largest sides allowed, so this size checks that both limits
    // are included; 8193 is refused below. The script is accepted because --sdk simulated comes
    // with it.
    ASSERT_TRUE(ParseAppOptions({"--log-level", "debug", "--log-file", "/tmp/l.txt", "--sdk",
                                 "simulated", "--sdk-script", "s.json", "--size", "64x8192"},
                                o, err))
        << err;
    EXPECT_EQ(o.logLevel, LogLevel::Debug);
    EXPECT_EQ(o.logFile, "/tmp/l.txt");
    EXPECT_EQ(o.sdkScript, "s.json");
    EXPECT_EQ(o.width, 64);
    EXPECT_EQ(o.height, 8192);
}

// Each case pairs arguments with a fragment of the expected message, so the rest of the wording
// can change freely. Headless with a screenshot appears in both orders, since the conflict must be
// found whichever switch comes first.
TEST(AppOptions, RejectsBadInputWithOneMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* fragment;
    };
    for (const Case& c :
         {Case{{"--levels"}, "needs a value"}, Case{{"--levels", "x"}, "whole number"},
          Case{{"--levels", "-2"}, "whole number"}, Case{{"--seeds", "many"}, "whole number"},
          Case{{"--seed", "1e3"}, "whole number"},
          Case{{"--sdk", "android"}, "default, simulated or jni"},
          Case{{"--fly"}, "unknown option"}, Case{{"--size", "540"}, "WIDTHxHEIGHT"},
          Case{{"--size", "10x10"}, "WIDTHxHEIGHT"},
          Case{{"--headless", "--screenshot", "a.png"}, "needs a window"},
          Case{{"--screenshot", "a.png", "--headless"}, "needs a window"},
          Case{{"--size", "8193x100"}, "between 64 and 8192"},
          Case{{"--log-level", "verbose"}, "debug, info, warning or error"},
          Case{{"--sdk-script", "s.json"}, "add --sdk simulated"},
          Case{{"--screenshot", "a.png", "--screenshot-every", "0"}, "from 1 on"},
          Case{{"--screenshot-every", "2"}, "add --screenshot"}}) {
        // New for each case, so that no switch from an earlier case can satisfy a later one.
        AppOptions o;
        std::string err;
        EXPECT_FALSE(ParseAppOptions(c.args, o, err));
        EXPECT_NE(err.find(c.fragment), std::string::npos) << err;
    }
}

}  // namespace
}  // namespace crowdrun
