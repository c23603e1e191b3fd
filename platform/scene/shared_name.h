#pragma once
// SharedName: an object's name, one copy per distinct text. Copies of a template share the
// same "(Clone)" name, so a crowd of runners holds one string instead of one each.
// Reads back exactly the text that was set; setting a name never touches other holders.
// Main thread only, like the objects that carry it.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace crowdrun {

class SharedName {
public:
    SharedName() : node_(Empty()) { ++node_->refs; }
    SharedName(std::string_view text) : node_(Intern(text)) {}
    SharedName(const std::string& text) : SharedName(std::string_view(text)) {}
    SharedName(const char* text) : SharedName(std::string_view(text)) {}
    SharedName(const SharedName& o) : node_(o.node_) { ++node_->refs; }
    SharedName& operator=(const SharedName& o) {
        ++o.node_->refs;
        Release(std::exchange(node_, o.node_));
        return *this;
    }
    ~SharedName() { Release(node_); }

    const std::string& str() const { return node_->text; }
    operator const std::string&() const { return node_->text; }
    SharedName& operator+=(std::string_view tail) {
        return *this = SharedName(str() + std::string(tail));
    }
    bool operator==(std::string_view o) const { return node_->text == o; }
    // The same text, told without reading it: equal texts share one copy.
    bool SameAs(const SharedName& o) const { return node_ == o.node_; }

private:
    struct Node {
        std::string text;
        uint32_t refs = 0;
    };
    // The node for `text` with one more count.
    static Node* Intern(std::string_view text);
    // The empty text, held for good: every default-made asset reference starts with it.
    static Node* Empty();
    static void Release(Node* n) {
        if (--n->refs == 0) Forget(n);
    }
    static void Forget(Node* n);

    Node* node_;
};

}  // namespace crowdrun
