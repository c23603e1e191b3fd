/*
 * Checks how a list of network interfaces becomes a reachability value, and how a forced value
 * replaces the detected one until it is cleared. The detection test feeds hand-built ifaddrs lists
 * to ReachabilityFromInterfaces, so its results do not depend on the machine. The override test
 * goes through Network and compares with what was detected at its start, so it needs no particular
 * connection.
 */
#include "platform/net/network.h"

#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <vector>

namespace crowdrun {
namespace {

// Builds a fake getifaddrs() list; entries link in the order added.
class FakeInterfaces {
public:
    void Add(const char* name, unsigned flags, int family) {
        auto& entry = entries_.emplace_back();
        entry.name = name;
        entry.address.ss_family = static_cast<sa_family_t>(family);
        entry.ifa.ifa_name = entry.name.data();
        entry.ifa.ifa_flags = flags;
        // AF_UNSPEC stands for an interface without an address; List() then gives it a null
        // ifa_addr.
        entry.hasAddress = family != AF_UNSPEC;
    }
    // Sets the address and next pointers here, not in Add(), because a growing vector moves its
    // entries. Call it again after each Add().
    const ifaddrs* List() {
        for (size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            e.ifa.ifa_addr = e.hasAddress ? reinterpret_cast<sockaddr*>(&e.address) : nullptr;
            e.ifa.ifa_next = i + 1 < entries_.size() ? &entries_[i + 1].ifa : nullptr;
        }
        return entries_.empty() ? nullptr : &entries_[0].ifa;
    }

private:
    struct Entry {
        std::string name;
        sockaddr_storage address{};
        ifaddrs ifa{};
        bool hasAddress = false;
    };
    std::vector<Entry> entries_;
};

TEST(NetworkTest, DetectionNeedsAnUpNonLoopbackInterfaceWithAnAddress) {
    constexpr auto kLan = NetworkReachability::ReachableViaLocalAreaNetwork;
    constexpr auto kNone = NetworkReachability::NotReachable;
    struct Case {
        const char* what;
        unsigned flags;
        int family;
        NetworkReachability expected;
    };
    // Each row runs behind an up loopback entry that must not count. The IPv6 row lacks
    // IFF_RUNNING, so IFF_UP alone is enough.
    const Case cases[] = {
        {"up with IPv4", IFF_UP | IFF_RUNNING, AF_INET, kLan},
        {"up with IPv6", IFF_UP, AF_INET6, kLan},
        {"down", 0, AF_INET, kNone},
        {"up without address", IFF_UP, AF_UNSPEC, kNone},
        {"up, link-layer address only", IFF_UP, AF_PACKET, kNone},
    };
    for (const Case& c : cases) {
        FakeInterfaces interfaces;
        interfaces.Add("lo", IFF_UP | IFF_LOOPBACK, AF_INET);
        interfaces.Add("eth0", c.flags, c.family);
        EXPECT_EQ(ReachabilityFromInterfaces(interfaces.List()), c.expected) << c.what;
    }
    FakeInterfaces loopbackOnly;
    loopbackOnly.Add("lo", IFF_UP | IFF_LOOPBACK, AF_INET);
    loopbackOnly.Add("lo", IFF_UP | IFF_LOOPBACK, AF_INET6);
    EXPECT_EQ(ReachabilityFromInterfaces(loopbackOnly.List()), kNone);
    EXPECT_EQ(ReachabilityFromInterfaces(nullptr), kNone);

    // A down interface must not end the search before wlan0 is looked at.
    FakeInterfaces laterMatch;
    laterMatch.Add("eth0", 0, AF_INET);
    laterMatch.Add("wlan0", IFF_UP, AF_INET);
    EXPECT_EQ(ReachabilityFromInterfaces(laterMatch.List()), kLan);
}

TEST(NetworkTest, OverrideWinsUntilCleared) {
    const NetworkReachability detected = Network::Reachability();
    for (auto forced :
         {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
          NetworkReachability::ReachableViaLocalAreaNetwork}) {
        Network::OverrideReachability(forced);
        EXPECT_EQ(Network::Reachability(), forced) << NetworkReachabilityName(forced);
    }
    // An empty optional removes the override, which would otherwise stay in force after this test.
    Network::OverrideReachability(std::nullopt);
    EXPECT_EQ(Network::Reachability(), detected);
}

}  // namespace
}  // namespace crowdrun
