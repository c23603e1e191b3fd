#pragma once
// Audio sources and the listener.
//
// An AudioSource is one playback channel on a scene object: its clip (the main voice, which
// may loop) plus any number of overlapping one-shots. Play positions advance in AudioSystem
// each frame by the unscaled frame time, so a time scale of 0 (a paused game) does not stop
// music; only AudioListener::pause does. A non-looping voice ends at its clip's end.
//
// Play() on a paused source resumes it (as UnPause) instead of restarting; Play() and
// PlayOneShot() both take a source out of its pause. A source that is disabled or whose object
// is deactivated stops. Volume, mute and looping apply at once; pitch applies to voices started
// after it is set.
#include <optional>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"

namespace crowdrun {

class AudioSystem;

// The listener's state is global: one pause switch and one master volume for all output.
class AudioListener : public Component {
    CROWDRUN_COMPONENT(AudioListener)
    // While true nothing advances or sounds; every source keeps its position and state.
    static inline bool pause = false;
    // Master volume over every source, clamped into [0, 1] when applied.
    static inline float volume = 1.0f;
};

class AudioSource : public Component {
    CROWDRUN_COMPONENT(AudioSource)
    void Fields(FieldVisitor& v) override {
        v("clip", clip_);
        v("volume", volume_);
        v("loop", loop_);
        v("playOnAwake", playOnAwake_);
        v("mute", mute_);
        v("pitch", pitch_);
    }

    const AssetRef<AudioClip>& clip() const { return clip_; }
    // A different clip stops the main voice and rewinds; one-shots play on.
    void SetClip(AssetRef<AudioClip> clip);
    float volume() const { return volume_; }
    void SetVolume(float volume);  // clamped into [0, 1]
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    // Plays the clip when the source is enabled; off by default, so nothing sounds by itself.
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool on) { playOnAwake_ = on; }
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);  // clamped into [0.05, 3]

    // Starts the clip from the position `time` holds (0 unless set), or restarts it if it
    // is playing; resumes a paused source instead.
    void Play();
    // Plays `clip` once over whatever the source plays, at volume × volumeScale; never loops.
    void PlayOneShot(const AssetRef<AudioClip>& clip, float volumeScale = 1.0f);
    void Pause();
    void UnPause();
    // Stops the clip and every one-shot and rewinds to 0.
    void Stop();
    // Something is playing and the source is not paused (the global pause does not count).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Position of the main voice in clip seconds; while stopped, where Play() will start.
    float time() const;
    // Clamped into the clip; with no clip the position stays 0.
    void SetTime(float seconds);
    size_t oneShotCount() const { return oneShots_.size(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        VoiceId backend = 0;
        double position = 0;
        float pitch = 1;
        float scale = 1;           // one-shot volume scale
        bool backendLoop = false;  // the backend voice repeats by itself
    };

    AudioBackend* Backend() const;
    float VolumeFor(const Voice& v) const;
    void StartBackend(Voice& v, bool loop);
    void StopBackend(Voice& v);
    void ApplyVolumes();
    bool CanPlay(const char* what) const;
    // Called by AudioSystem.
    void Advance(double seconds);
    void DetachVoices();
    void RestartVoices();

    AssetRef<AudioClip> clip_;
    float volume_ = 1;
    bool loop_ = false;
    bool playOnAwake_ = false;
    bool mute_ = false;
    float pitch_ = 1;

    AudioSystem* system_ = nullptr;  // while enabled
    std::optional<Voice> main_;
    std::vector<Voice> oneShots_;
    double stoppedTime_ = 0;
    bool paused_ = false;
};

}  // namespace crowdrun
