#pragma once
// How the device reaches the network. Desktop Linux only tells "some LAN" from "nothing";
// the carrier value exists for the phone builds. Tests and --offline force a value.
#include <optional>

struct ifaddrs;

namespace crowdrun {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};

const char* NetworkReachabilityName(NetworkReachability reachability);

class Network {
public:
    // The override when one is set, else what the interfaces say right now.
    static NetworkReachability Reachability();
    // std::nullopt goes back to real detection.
    static void OverrideReachability(std::optional<NetworkReachability> reachability);
};

// Reachable via LAN when a non-loopback interface is up and carries an IPv4/IPv6 address.
NetworkReachability ReachabilityFromInterfaces(const ifaddrs* interfaces);

}  // namespace crowdrun
