/*
 * Keeps a list of who is covering the screen, stops the game at the first cover and resumes it
 * after the last. The static calls reach the running engine's system and edit covers_; Add calls
 * Begin when the list grows to one entry, and Remove calls End when it becomes empty. Update
 * watches the timed covers and queues their removal on the dispatcher.
 */
#include "sdk/full_screen_ad.h"

#include <algorithm>

#include "platform/audio/audio_system.h"
#include "platform/input/input.h"
#include "platform/time/time.h"
#include "platform/ui/ui_system.h"

namespace crowdrun {

void FullScreenAd::Cover(const void* who) {
    if (Engine* e = Engine::TryCurrent()) e->System<FullScreenAd>().Add(who, -1, nullptr);
}

void FullScreenAd::CoverFor(const void* who, double seconds, GameObject* screen) {
    // Unscaled time, because Begin sets the time scale to 0 and a scaled clock would stand still.
    // At 10.0 with 2 seconds, until is 12.0.
    if (Engine* e = Engine::TryCurrent())
        e->System<FullScreenAd>().Add(who, e->time().unscaledTime + seconds, screen);
}

void FullScreenAd::Uncover(const void* who) {
    if (Engine* e = Engine::TryCurrent())
        if (FullScreenAd* ads = e->FindSystem<FullScreenAd>()) ads->Remove(who);
}

bool FullScreenAd::Covered() {
    Engine* e = Engine::TryCurrent();
    FullScreenAd* ads = e ? e->FindSystem<FullScreenAd>() : nullptr;
    return ads && !ads->covers_.empty();
}

void FullScreenAd::Add(const void* who, double until, GameObject* screen) {
    auto it = std::find_if(covers_.begin(), covers_.end(), [&](auto& c) { return c.who == who; });
    // A repeat call replaces the deadline, so Cover after CoverFor leaves -1 and the cover waits
    // for Uncover. A null screen keeps the one already shown.
    if (it != covers_.end()) {
        it->until = until;
        if (screen && screen != it->screen.Get()) {
            if (GameObject* old = it->screen.Get()) Destroy(old);
            it->screen = screen;
        }
        return;
    }
    covers_.push_back({who, until, Ref<GameObject>(screen), ++serial_});
    // Only for the first entry: a second Begin would save the scale 0 in scaleBefore_, and End
    // would then restore 0.
    if (covers_.size() == 1) Begin();
}

void FullScreenAd::Remove(const void* who) {
    auto it = std::find_if(covers_.begin(), covers_.end(), [&](auto& c) { return c.who == who; });
    if (it == covers_.end()) return;
    if (GameObject* screen = it->screen.Get()) Destroy(screen);
    covers_.erase(it);
    if (covers_.empty()) End();
}

void FullScreenAd::Update() {
    const double now = Engine::Current().time().unscaledTime;
    for (Entry& c : covers_) {
        if (c.until < 0 || now < c.until) continue;
        // Ends at the start of the next frame, where an answer sent at this same moment is
        // delivered too: nothing can be pressed between the two.
        c.until = -1;
        // Queued because Remove erases from covers_, which this loop is walking. The serial ties
        // the removal to this cover: if who uncovers and covers again first, the new entry has a
        // higher serial and stays.
        const void* who = c.who;
        const uint64_t serial = c.serial;
        Engine::Current().dispatcher().Enqueue([this, who, serial] {
            auto it = std::find_if(covers_.begin(), covers_.end(),
                                   [&](auto& e) { return e.who == who && e.serial == serial; });
            if (it != covers_.end()) Remove(who);
        });
    }
}

void FullScreenAd::Begin() {
    scaleBefore_ = Time::timeScale();
    Time::SetTimeScale(0);
    Engine::Current().System<AudioSystem>().SetSuspended(true);
    // The finger that was down (steering, pressing a button) does not carry on under the ad.
    UiSystem::CancelPointer();
    Input::State().ReleaseAll();
}

void FullScreenAd::End() {
    Time::SetTimeScale(scaleBefore_);
    Engine::Current().System<AudioSystem>().SetSuspended(false);
}

}  // namespace crowdrun
