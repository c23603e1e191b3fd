#pragma once
// Methods by name. A behaviour type lists the methods that delayed calls and messages may
// reach, once per type:
//
//     void DeclareMethods(MethodTable& t) override {
//         t.Add<&finishLine::winpanelOpen>("winpanelOpen");
//         t.Add<&NimboSDKCallback::recieveMessageFromAndroid>("recieveMessageFromAndroid");
//     }
//
// A method takes no argument or one text (const std::string& or std::string).
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace crowdrun {

class Component;

struct MethodEntry {
    std::string name;
    bool takesText = false;
    void (*call)(Component& self, const std::string* text) = nullptr;
};

namespace methods_detail {
template <class M>
struct MemberTraits;
template <class C>
struct MemberTraits<void (C::*)()> {
    using Class = C;
    static constexpr bool kText = false;
};
template <class C>
struct MemberTraits<void (C::*)(const std::string&)> {
    using Class = C;
    static constexpr bool kText = true;
};
template <class C>
struct MemberTraits<void (C::*)(std::string)> {
    using Class = C;
    static constexpr bool kText = true;
};
}  // namespace methods_detail

class MethodTable {
public:
    template <auto Fn>
    void Add(const char* name) {
        using Traits = methods_detail::MemberTraits<decltype(Fn)>;
        using C = typename Traits::Class;
        MethodEntry e;
        e.name = name;
        e.takesText = Traits::kText;
        e.call = [](Component& self, const std::string* text) {
            auto& obj = static_cast<C&>(self);
            if constexpr (Traits::kText) {
                (obj.*Fn)(text ? *text : std::string());
            } else {
                (void)text;
                (obj.*Fn)();
            }
        };
        entries_.push_back(std::move(e));
    }

    const MethodEntry* Find(std::string_view name) const {
        for (const auto& e : entries_)
            if (e.name == name) return &e;
        return nullptr;
    }
    const std::vector<MethodEntry>& Entries() const { return entries_; }

    // The table of a component's type, built on first use from its DeclareMethods.
    static const MethodTable& Of(Component& c);

private:
    std::vector<MethodEntry> entries_;
};

}  // namespace crowdrun
