#pragma once
// Native Android helpers, through the bridge. Nothing happens where no Android side answers
// (see AndroidSidePresent in sdk_setup.h); a bridge failure is logged and shows nothing.
#include <string>

namespace crowdrun {

class AndroidUtils {
public:
    AndroidUtils() = delete;

    // A long native toast, made on the Android UI thread.
    static void MakeToast(const std::string& msg);
};

}  // namespace crowdrun
