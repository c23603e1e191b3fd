/*
 * Shows a toast in two stages: the calling thread fetches the current activity, then a task posted
 * to the UI thread builds and shows the toast. The task holds its own copies of the activity
 * handle and the message, since the caller's string may be gone by then. Each stage logs its own
 * failures.
 */
#include "sdk/android_utils.h"

#include "platform/android/android_bridge.h"
#include "platform/log/log.h"
#include "sdk/sdk_setup.h"

namespace crowdrun {
namespace {

constexpr const char* kToastClass = "android.widget.Toast";

}  // namespace

void AndroidUtils::MakeToast(const std::string& msg) {
    if (!AndroidSidePresent()) return;
    try {
        AndroidBridge& bridge = AndroidBridge::Current();
        AndroidJavaObject activity = bridge.CurrentActivity();
        // The toast's calls run later, on the UI thread; they find the bridge anew there.
        bridge.RunOnUiThread(activity, [activity, msg] {
            // The outer try can't catch what is thrown once the task runs later, so the task needs
            // its own.
            try {
                AndroidBridge& ui = AndroidBridge::Current();
                BridgeValue length = ui.GetStatic(kToastClass, "LENGTH_LONG");
                BridgeValue toast = ui.CallStatic(kToastClass, "makeText", {activity, msg, length});
                auto* shown = std::get_if<AndroidJavaObject>(&toast);
                // get_if gives null when the bridge returned something other than an object.
                if (!shown || shown->isNull()) throw BridgeError("Toast.makeText gave no toast");
                shown->Call("show");
            } catch (const std::exception& e) {
                Log::Error(std::string("AndroidUtils.MakeToast failed: ") + e.what());
            }
        });
    } catch (const std::exception& e) {
        Log::Error(std::string("AndroidUtils.MakeToast failed: ") + e.what());
    }
}

}  // namespace crowdrun
