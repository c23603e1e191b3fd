// libFuzzer target: any text the Android side could send to "BrisaReceive". Every callback
// field is filled, so whatever parses also runs the handlers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "tests/fuzz/sdk_receive_world.h"

namespace {

struct World {
    World() { crowdrun::Log::SetConsoleEnabled(false); }
    crowdrun::Engine engine;
    crowdrun::SdkReceiveWorld receiver;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* world = new World;  // kept to the end: nothing to tear down between runs
    world->receiver.Deliver(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
