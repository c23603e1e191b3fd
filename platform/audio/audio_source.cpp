/*
 * Keeps the playback state of one source: an optional main voice and a list of one-shots, whose
 * positions are counted here and not read back from the backend. Play and PlayOneShot build a
 * Voice, and StartBackend mirrors it to the output; a handle of 0 means no output voice, yet the
 * position still advances. Advance moves the positions, wraps or ends the main voice and drops
 * finished one-shots. OnEnable has to set system_ before a voice can start, and OnDisable stops
 * the voices before clearing it.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_system.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"

namespace crowdrun {
namespace {

float ClampVolume(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

AudioBackend* AudioSource::Backend() const {
    return system_ ? &system_->backend() : nullptr;
}

float AudioSource::VolumeFor(const Voice& v) const {
    // The product is clamped, not the scale: volume 0.5 with scale 1.5 gives 0.75, while scale 3
    // gives 1.
    return mute_ ? 0.0f : ClampVolume(volume_ * v.scale);
}

void AudioSource::StartBackend(Voice& v, bool loop) {
    // Cleared first so that the early return leaves no stale handle behind.
    v.backend = 0;
    v.backendLoop = false;
    AudioBackend* backend = Backend();
    if (!backend) return;
    // Done before Play so the voice does not begin under an outdated pause or master volume.
    system_->ApplyListener();
    VoiceStart start;
    start.clip = v.clip;
    start.volume = VolumeFor(v);
    start.pitch = v.pitch;
    start.loop = loop;
    start.startSeconds = v.position;
    v.backend = backend->Play(start);
    // Advance relies on this flag to know whether the backend wraps by itself, so it stays false
    // when no voice was obtained.
    v.backendLoop = loop && v.backend != 0;
    // SetTime and RestartVoices can start a voice on a paused source, which must stay silent.
    if (v.backend && paused_) backend->SetPaused(v.backend, true);
}

void AudioSource::StopBackend(Voice& v) {
    if (AudioBackend* backend = Backend(); backend && v.backend) backend->Stop(v.backend);
    v.backend = 0;
    v.backendLoop = false;
}

void AudioSource::ApplyVolumes() {
    AudioBackend* backend = Backend();
    if (!backend) return;
    if (main_ && main_->backend) backend->SetVolume(main_->backend, VolumeFor(*main_));
    for (Voice& v : oneShots_)
        if (v.backend) backend->SetVolume(v.backend, VolumeFor(v));
}

bool AudioSource::CanPlay(const char* what) const {
    if (isActiveAndEnabled() && system_) return true;
    Log::Warning(std::string("AudioSource on \"") + gameObject().name() + "\": " + what +
                 " ignored while the source is disabled or inactive");
    return false;
}

void AudioSource::SetClip(AssetRef<AudioClip> clip) {
    // The same clip set again only replaces the reference; playback and position are left alone.
    if (clip.Get() == clip_.Get()) {
        clip_ = std::move(clip);
        return;
    }
    if (main_) {
        StopBackend(*main_);
        main_.reset();
    }
    stoppedTime_ = 0;
    clip_ = std::move(clip);
    // With no voices left, a kept pause would make the next Play() merely resume nothing instead
    // of starting the new clip.
    if (oneShots_.empty()) paused_ = false;
}

void AudioSource::SetVolume(float volume) {
    volume_ = ClampVolume(volume);
    ApplyVolumes();
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    ApplyVolumes();
}

void AudioSource::SetPitch(float pitch) {
    // The lower bound above 0 keeps a pitch set here from freezing a voice or running it
    // backwards; NaN falls back to normal speed.
    pitch_ = std::isnan(pitch) ? 1.0f : std::clamp(pitch, 0.05f, 3.0f);
}

void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    if (paused_) {
        UnPause();
        return;
    }
    std::shared_ptr<AudioClip> clip = clip_.Shared();
    if (!clip || clip->frameCount() == 0) {
        Log::Warning("AudioSource on \"" + gameObject().name() + "\": Play with no clip");
        return;
    }
    // stoppedTime_ holds a place chosen by SetTime while stopped. It counts only when no main
    // voice exists; a running one restarts from 0.
    double from = stoppedTime_;
    if (main_) {
        StopBackend(*main_);
        from = 0;
    }
    Voice v;
    v.clip = std::move(clip);
    v.position = std::min(from, v.clip->length());
    v.pitch = pitch_;
    StartBackend(v, loop_);
    main_ = std::move(v);
    stoppedTime_ = 0;
}

void AudioSource::PlayOneShot(const AssetRef<AudioClip>& clip, float volumeScale) {
    if (!CanPlay("PlayOneShot")) return;
    std::shared_ptr<AudioClip> c = clip.Shared();
    if (!c || c->frameCount() == 0) {
        Log::Warning("AudioSource on \"" + gameObject().name() + "\": PlayOneShot with no clip");
        return;
    }
    // The pause flag covers the whole source, so the new voice would start held without this; the
    // other voices resume too.
    UnPause();
    Voice v;
    v.clip = std::move(c);
    v.pitch = pitch_;
    v.scale = std::isnan(volumeScale) ? 0.0f : std::max(0.0f, volumeScale);
    StartBackend(v, false);
    oneShots_.push_back(std::move(v));
}

void AudioSource::Pause() {
    // Pausing an idle source is ignored, so a later Play() starts the clip rather than just
    // lifting a pause.
    if (paused_ || (!main_ && oneShots_.empty())) return;
    paused_ = true;
    if (AudioBackend* backend = Backend()) {
        if (main_ && main_->backend) backend->SetPaused(main_->backend, true);
        for (Voice& v : oneShots_)
            if (v.backend) backend->SetPaused(v.backend, true);
    }
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    if (AudioBackend* backend = Backend()) {
        if (main_ && main_->backend) backend->SetPaused(main_->backend, false);
        for (Voice& v : oneShots_)
            if (v.backend) backend->SetPaused(v.backend, false);
    }
}

void AudioSource::Stop() {
    if (main_) StopBackend(*main_);
    for (Voice& v : oneShots_) StopBackend(v);
    main_.reset();
    oneShots_.clear();
    stoppedTime_ = 0;
    paused_ = false;
}

bool AudioSource::isPlaying() const {
    return !paused_ && (main_ || !oneShots_.empty());
}

float AudioSource::time() const {
    return float(main_ ? main_->position : stoppedTime_);
}

void AudioSource::SetTime(float seconds) {
    AudioClip* clip = main_ ? main_->clip.get() : clip_.Get();
    if (!clip || clip->frameCount() == 0) {
        stoppedTime_ = 0;
        return;
    }
    // The start of the last frame, so seeking never lands on the end: 44100 frames at 44100 Hz
    // give about 0.99998. The empty-clip check above keeps this from going negative, which clamp
    // needs.
    const double last = clip->length() - 1.0 / clip->sampleRate();
    const double at = std::isnan(seconds) ? 0.0 : std::clamp(double(seconds), 0.0, last);
    if (!main_) {
        stoppedTime_ = at;
        return;
    }
    // Backends cannot seek a running voice; a fresh one starts at the new place.
    StopBackend(*main_);
    main_->position = at;
    StartBackend(*main_, loop_);
}

void AudioSource::OnEnable() {
    system_ = &Engine::Current().System<AudioSystem>();
    system_->Register(this);
    // Play() refuses without system_, so this comes after it is set.
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() {
    // Stop reaches the backend through system_, so it has to precede the reset.
    Stop();
    if (system_) system_->Unregister(this);
    system_ = nullptr;
}

void AudioSource::Advance(double seconds) {
    if (paused_) return;
    if (main_) {
        Voice& v = *main_;
        const double length = v.clip->length();
        v.position += seconds * v.pitch;
        if (v.position >= length) {
            if (loop_) {
                // Keeps the overshoot: 10.2 in a 10-second clip becomes 0.2, and several laps in
                // one long frame are handled too.
                v.position = std::fmod(v.position, length);
                // A voice started without looping has ended in the backend; go on seamlessly.
                if (!v.backendLoop) {
                    StopBackend(v);
                    StartBackend(v, true);
                }
            } else {
                // Looping was switched off while the backend voice repeats by itself; it would go
                // on past the end unless stopped.
                if (v.backendLoop) StopBackend(v);
                main_.reset();
                stoppedTime_ = 0;
            }
        }
    }
    for (Voice& v : oneShots_) v.position += seconds * v.pitch;
    std::erase_if(oneShots_, [](const Voice& v) { return v.position >= v.clip->length(); });
}

void AudioSource::DetachVoices() {
    // Handles are forgotten without a Stop, while clip, position and pitch stay for RestartVoices
    // to use on the next backend.
    if (main_) main_->backend = 0;
    for (Voice& v : oneShots_) v.backend = 0;
}

void AudioSource::RestartVoices() {
    if (main_) StartBackend(*main_, loop_);
    for (Voice& v : oneShots_) StartBackend(v, false);
}

}  // namespace crowdrun
