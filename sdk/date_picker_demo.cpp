/*
 * Opens a date picker when the behaviour starts. The date is settled on the calling thread and
 * copied into a task for the UI thread, which creates the listener and the dialog and shows it.
 * Bridge errors are logged in whichever stage they occur and don't leave OnStart.
 */
#include "sdk/date_picker_demo.h"

#include <chrono>

#include "platform/android/android_bridge.h"
#include "platform/log/log.h"

namespace crowdrun {
namespace {

constexpr const char* kPickerClass = "android.app.DatePickerDialog";

std::chrono::year_month_day FirstUseDate() {
    // A function-local static is initialised once, so later pickers in the same process open on
    // this same day, even after midnight.
    static const std::chrono::year_month_day date = [] {
        using namespace std::chrono;
        auto now = system_clock::to_time_t(system_clock::now());
        std::tm local{};
        localtime_r(&now, &local);
        // tm counts years from 1900 and months from 0, while chrono months start at 1: tm_year 124
        // and tm_mon 0 give January 2024, whose month is passed to Android as 0 again.
        return year_month_day{year{local.tm_year + 1900}, month{unsigned(local.tm_mon + 1)},
                              day{unsigned(local.tm_mday)}};
    }();
    return date;
}

}  // namespace

void Test::OnStart() {
    const std::chrono::year_month_day date = FirstUseDate();
    try {
        AndroidBridge& bridge = AndroidBridge::Current();
        AndroidJavaObject activity = bridge.CurrentActivity();
        bridge.RunOnUiThread(activity, [activity, date] {
            try {
                AndroidBridge& ui = AndroidBridge::Current();
                AndroidJavaObject listener =
                    ui.CreateProxy(std::string(kPickerClass) + "$OnDateSetListener",
                                   [](const std::string&, const std::vector<BridgeValue>&) {
                                       // An empty value is the reply to every listener call.
                                       return BridgeValue{};
                                   });
                // Android counts months from 0.
                AndroidJavaObject dialog =
                    ui.NewObject(kPickerClass, {activity, listener, int32_t{int(date.year())},
                                                int32_t(unsigned(date.month())) - 1,
                                                int32_t(unsigned(date.day()))});
                dialog.Call("show");
            } catch (const std::exception& e) {
                Log::Error(std::string("date picker failed: ") + e.what());
            }
        });
    } catch (const std::exception& e) {
        Log::Error(std::string("date picker failed: ") + e.what());
    }
}

}  // namespace crowdrun
