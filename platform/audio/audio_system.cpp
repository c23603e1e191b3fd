/*
 * Steps the enabled sources and owns the one output they share. Pause and master volume reach the
 * backend through ApplyListener, which compares the wanted state with the last one applied and
 * calls out only on a difference. Sources register when enabled and unregister when disabled; the
 * list does not own them.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/log/log.h"

namespace crowdrun {

AudioSystem::AudioSystem() : backend_(std::make_unique<NullAudioBackend>()) {
    backend_->Open(kSampleRate, kChannels);
    ApplyListener();
}

AudioSystem::~AudioSystem() {
    if (backend_) backend_->Close();
}

void AudioSystem::ApplyListener() {
    // Three independent reasons to hold the output: ending an ad's suspension does not resume
    // sound while the listener is still paused.
    const bool pause = AudioListener::pause || applicationPaused_ || suspended_;
    if (pause != appliedPause_) {
        backend_->PauseAll(pause);
        appliedPause_ = pause;
    }
    float v = AudioListener::volume;
    // NaN must go before the comparison below, since it differs from everything and would be sent
    // again each frame.
    v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    if (v != appliedVolume_) {
        backend_->SetMasterVolume(v);
        appliedVolume_ = v;
    }
}

void AudioSystem::ApplicationPause(bool paused) {
    applicationPaused_ = paused;
    ApplyListener();
}

void AudioSystem::SetSuspended(bool suspended) {
    suspended_ = suspended;
    ApplyListener();
}

void AudioSystem::Update() {
    ApplyListener();
    if (appliedPause_ || shutDown_) return;
    const float dt = Time::unscaledDeltaTime();
    // The backend first, so a voice a source restarts below begins where the source is.
    backend_->Mix(dt);
    // Walks a copy, so a change to sources_ during the loop cannot invalidate the iteration.
    for (AudioSource* s : std::vector<AudioSource*>(sources_)) s->Advance(dt);
}

void AudioSystem::Shutdown() {
    // Sources stop while the backend is still open, because they pass their handles to it.
    for (AudioSource* s : std::vector<AudioSource*>(sources_)) s->Stop();
    backend_->Close();
    shutDown_ = true;
}

bool AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend, int sampleRate, int channels) {
    if (!backend) return false;
    // Opened before the current backend is touched, so a failure leaves playback as it was.
    if (!backend->Open(sampleRate, channels)) {
        Log::Error(std::string("audio: cannot open the ") + backend->Name() +
                   " output; staying on " + backend_->Name());
        return false;
    }
    for (AudioSource* s : sources_) s->DetachVoices();
    backend_->Close();
    backend_ = std::move(backend);
    // The new output starts unpaused at full volume; bring it to the listener's state.
    appliedPause_ = false;
    appliedVolume_ = 1;
    ApplyListener();
    // Comes after ApplyListener, so voices restart under the right pause and volume.
    for (AudioSource* s : sources_) s->RestartVoices();
    Log::Info(std::string("audio: output is ") + backend_->Name());
    return true;
}

void AudioSystem::Register(AudioSource* source) {
    // A source listed twice would advance twice per frame.
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(source);
}

void AudioSystem::Unregister(AudioSource* source) {
    std::erase(sources_, source);
}

}  // namespace crowdrun
