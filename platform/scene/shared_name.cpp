#include "platform/scene/shared_name.h"

#include <unordered_map>

namespace crowdrun {
namespace {

struct NameTable {
    // Keys view the nodes' own text, which stays put while the node lives.
    std::unordered_map<std::string_view, void*> nodes;
    // The last few names looked up: copies of one template ask for the same two in turn.
    void* recent[2] = {nullptr, nullptr};
    unsigned next = 0;
};

NameTable& Table() {
    // Never destroyed: objects freed by other statics' destructors still let go of names.
    static NameTable* table = new NameTable();
    return *table;
}

}  // namespace

SharedName::Node* SharedName::Intern(std::string_view text) {
    NameTable& t = Table();
    for (void* r : t.recent) {
        auto* n = static_cast<Node*>(r);
        if (n && n->text == text) {
            ++n->refs;
            return n;
        }
    }
    Node* n;
    if (auto it = t.nodes.find(text); it != t.nodes.end()) {
        n = static_cast<Node*>(it->second);
    } else {
        n = new Node{std::string(text), 0};
        t.nodes.emplace(std::string_view(n->text), n);
    }
    ++n->refs;
    t.recent[t.next] = n;
    t.next ^= 1u;
    return n;
}

SharedName::Node* SharedName::Empty() {
    static Node* const empty = Intern(std::string_view());
    return empty;
}

void SharedName::Forget(Node* n) {
    NameTable& t = Table();
    for (void*& r : t.recent)
        if (r == n) r = nullptr;
    t.nodes.erase(std::string_view(n->text));
    delete n;
}

}  // namespace crowdrun
