/*
 * Reports how the device is connected, from a forced value if one is set, else from a fresh walk
 * over the system's interface list. The override is guarded by a mutex, so it can be changed while
 * other threads ask; nothing is cached between calls.
 */
#include "platform/net/network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/log/log.h"

namespace crowdrun {
namespace {

std::mutex g_overrideMutex;
std::optional<NetworkReachability> g_override;

}  // namespace

const char* NetworkReachabilityName(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable:
            return "not reachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "carrier data network";
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return "local area network";
    }
    // Reached only by a value outside the enum, such as a bad cast.
    return "?";
}

NetworkReachability ReachabilityFromInterfaces(const ifaddrs* interfaces) {
    for (const ifaddrs* ifa = interfaces; ifa != nullptr; ifa = ifa->ifa_next) {
        // getifaddrs may list an interface without an address, and the family is read through this
        // pointer below.
        if (ifa->ifa_addr == nullptr) continue;
        if ((ifa->ifa_flags & IFF_UP) == 0 || (ifa->ifa_flags & IFF_LOOPBACK) != 0) continue;
        const int family = ifa->ifa_addr->sa_family;
        // Other families, such as link-layer entries, do not count. The first match decides.
        if (family == AF_INET || family == AF_INET6) {
            return NetworkReachability::ReachableViaLocalAreaNetwork;
        }
    }
    return NetworkReachability::NotReachable;
}

NetworkReachability Network::Reachability() {
    {
        std::lock_guard lock(g_overrideMutex);
        // Returns before any system call, so a forced value does not depend on the machine.
        if (g_override) return *g_override;
    }
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        Log::Warning(std::string("network: cannot list interfaces: ") + std::strerror(errno));
        return NetworkReachability::NotReachable;
    }
    const NetworkReachability result = ReachabilityFromInterfaces(interfaces);
    // The list belongs to the caller of getifaddrs; the result is a plain value and outlives it.
    freeifaddrs(interfaces);
    return result;
}

void Network::OverrideReachability(std::optional<NetworkReachability> reachability) {
    std::lock_guard lock(g_overrideMutex);
    g_override = reachability;
}

}  // namespace crowdrun
