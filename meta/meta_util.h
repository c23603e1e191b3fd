#pragma once
// Small pieces the meta screens share: null-safe writes to scene references, and the
// rewarded-video request with a callback that cannot outlive the screen that asked for it.
#include <string>
#include <utility>

#include "platform/scene/game_object.h"
#include "platform/scene/object.h"
#include "platform/ui/graphic.h"

namespace crowdrun {
namespace meta {

inline void SetShown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get()) o->SetActive(shown);
}

inline void SetText(const Ref<Text>& text, std::string value) {
    if (Text* t = text.Get()) t->SetText(std::move(value));
}

template <class C>
void SetShown(const Ref<C>& component, bool shown) {
    if (C* c = component.Get()) c->gameObject().SetActive(shown);
}

// Stores `onCode` as the reward callback, replacing any other, and asks the facade for a
// video. An answer reaches `owner` only while it is still shown in the scene it asked from:
// one that comes after the screen closed, was destroyed or its level was left pays nothing
// and loads nothing.
void RequestRewardVideo(Component& owner,
                        void (*onCode)(Component& owner, const std::string& code));

template <class T, void (T::*Method)(const std::string&)>
void RequestRewardVideo(T& owner) {
    RequestRewardVideo(
        owner, [](Component& c, const std::string& code) { (static_cast<T&>(c).*Method)(code); });
}

}  // namespace meta
}  // namespace crowdrun
