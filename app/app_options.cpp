/*
 * Turns a list of command-line words into an AppOptions and holds the help text. The parser walks
 * the words once from left to right, writing each recognised option straight into the caller's
 * struct, so a repeated option keeps its last value. Number texts go through one strict helper,
 * and the first bad word stops the walk with a message in the error string. Rules that tie two
 * options together are checked after the walk, except the clash between a screenshot and headless
 * mode, which is caught at whichever of the two comes second.
 */
#include "app/app_options.h"

#include <charconv>

namespace crowdrun {
namespace {

// Accepts the text only if all of it is one number that fits T. from_chars stops at the first
// character it can't use, so "12x" parses 12 but leaves ptr short of end and fails. Empty text, a
// leading space or plus sign, and overflow fail as well; a minus sign passes only for signed
// types.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

// Returns a string literal, so the caller must not free it. The limits and defaults in it are
// typed out by hand and have to be kept in step with AppOptions and the parser.
const char* AppUsage() {
    return "usage: crowdrun [--window | --headless] [--autoplay] [--levels N] [--seed S] [--frames "
           "N]\n"
           "                [--sdk default|simulated|jni] [--sdk-script FILE] [--offline] "
           "[--data-dir DIR]\n"
           "                [--assets DIR] [--screenshot FILE.png] [--scene NAME] [--size WxH]\n"
           "                [--log-level debug|info|warning|error] [--log-file PATH] [--no-steer]\n"
           "                [--screenshot-every K]\n"
           "       crowdrun --check-levels [--seeds N] [--assets DIR]\n"
           "  --size WxH         window size, each side from 64 to 8192 (default 540x960)\n"
           "  --screenshot FILE  run --frames frames (60 unless given), write the screen, quit\n"
           "  --screenshot-every K  also write every K-th frame of the run as FILE-0001.png,\n"
           "                     ... (numbered by frame); with --autoplay the bot plays\n"
           "                     them (--levels levels, or --frames frames when given)\n"
           "  --log-level L      lowest level shown and written (default info; warning with "
           "--autoplay)\n"
           "  --log-file PATH    also append the log to PATH\n"
           "  --sdk-script FILE  answers of the simulated channel SDK (needs --sdk simulated; "
           "README)\n"
           "  --no-steer         the autoplay bot runs straight, never steering\n"
           "  --check-levels     report every level of the build list, with the bot's win rate "
           "over\n"
           "                     --seeds seeds (default 5); exit code 1 if a level has a problem\n"
           "  --exit-when-interactive  in a window: quit after the first frame in which the main\n"
           "                     menu's start button takes a tap, printing the time since start\n";
}

// Word 0 is already read as an option, so the program's own name must not be in the list. Fields
// whose options don't appear keep the values the caller passed in.
bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word as the current option's value and moves i past it, so the loop won't
        // read it as an option. The word is taken as it stands, even if it starts with dashes. The
        // reference a still names the option afterwards, which the later messages rely on.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--window") {
            o.mode = RunMode::Window;
        } else if (a == "--headless") {
            // Catches "--screenshot a.png --headless"; the opposite order is caught in the
            // screenshot branch.
            if (!o.screenshot.empty()) {
                error = "--screenshot needs a window, not --headless";
                return false;
            }
            o.mode = RunMode::Headless;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--no-steer") {
            o.botSteers = false;
        } else if (a == "--check-levels") {
            o.checkLevels = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--exit-when-interactive") {
            o.exitWhenInteractive = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--screenshot-every") {
            if (!value(v)) return false;
            // Parsing starts at 1 because 0 in this field means the option was not given, which
            // the check after the loop relies on.
            if (!ParseNumber(v, o.screenshotEvery) || o.screenshotEvery < 1) {
                error = "--screenshot-every needs a whole number from 1 on, got \"" + v + "\"";
                return false;
            }
        } else if (a == "--levels" || a == "--frames" || a == "--seeds") {
            // Three options share this branch; n is stored only once it has passed the check, and
            // 0 is allowed.
            int n = 0;
            if (!value(v)) return false;
            if (!ParseNumber(v, n) || n < 0) {
                error = a + " needs a whole number, got \"" + v + "\"";
                return false;
            }
            (a == "--levels" ? o.levels : a == "--frames" ? o.frames : o.seeds) = n;
            // The default frame count can't be told from the same number typed by the user, so a
            // flag records that it was given.
            if (a == "--frames") o.framesGiven = true;
        } else if (a == "--seed") {
            // Unsigned 64-bit, so "-1" is refused. A seed of 0 still counts as given, since the
            // field is optional.
            uint64_t s = 0;
            if (!value(v)) return false;
            if (!ParseNumber(v, s)) {
                error = "--seed needs a whole number, got \"" + v + "\"";
                return false;
            }
            o.seed = s;
        } else if (a == "--sdk") {
            if (!value(v)) return false;
            if (v == "default")
                o.sdk = SdkMode::Default;
            else if (v == "simulated")
                o.sdk = SdkMode::Simulated;
            else if (v == "jni")
                o.sdk = SdkMode::Jni;
            else {
                error = "--sdk is default, simulated or jni, got \"" + v + "\"";
                return false;
            }
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
            if (o.mode == RunMode::Headless) {
                error = "--screenshot needs a window, not --headless";
                return false;
            }
            o.mode = RunMode::Window;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--size") {
            if (!value(v)) return false;
            const size_t x = v.find('x');
            int w = 0, h = 0;
            // For "540x960" the x is at index 3, giving "540" and "960". "540x960x2" fails because
            // the second part doesn't parse to its end. The missing x is tested first, as the
            // substr calls depend on its position.
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) ||
                !ParseNumber(v.substr(x + 1), h) || w < AppOptions::kMinSide ||
                h < AppOptions::kMinSide || w > AppOptions::kMaxSide || h > AppOptions::kMaxSide) {
                error = "--size needs WIDTHxHEIGHT between 64 and 8192, got \"" + v + "\"";
                return false;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--log-level") {
            if (!value(v)) return false;
            // Has no value until ParseLogLevel succeeds, so it is read only after that.
            LogLevel level;
            if (!ParseLogLevel(v, level)) {
                error = "--log-level is debug, info, warning or error, got \"" + v + "\"";
                return false;
            }
            o.logLevel = level;
        } else if (a == "--log-file") {
            if (!value(o.logFile)) return false;
        } else if (a == "--sdk-script") {
            if (!value(o.sdkScript)) return false;
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    // Checked after the loop so that the two options may come in either order.
    if (o.screenshotEvery > 0 && o.screenshot.empty()) {
        error = "--screenshot-every numbers the frames of a screenshot run: add --screenshot";
        return false;
    }
    // The default SDK mode is refused here too: a script needs the simulated one named explicitly,
    // before or after it.
    if (!o.sdkScript.empty() && o.sdk != SdkMode::Simulated) {
        error = "--sdk-script scripts the simulated channel SDK: add --sdk simulated";
        return false;
    }
    return true;
}

}  // namespace crowdrun
