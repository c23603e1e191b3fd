#pragma once
// The seam between the engine's audio model and whatever makes sound. AudioSystem keeps the
// authoritative play positions; a backend only renders voices it is told to start and stop.
//   NullAudioBackend   headless runs and tests: no sound, but a log of what would be heard
//   SdlAudioBackend    the desktop (platform/desktop/audio_sdl.h), SDL2_mixer channels
// All calls come from the main thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace crowdrun {

using VoiceId = uint64_t;  // 0: no voice

struct VoiceStart {
    std::shared_ptr<const AudioClip> clip;
    float volume = 1;  // the voice's own volume in [0, 1], before the master volume
    float pitch = 1;   // playback rate, fixed for the voice's life
    bool loop = false;
    double startSeconds = 0;  // position in the clip to start from
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;

    // False (with one log line) if the output cannot be opened; the engine then stays silent.
    virtual bool Open(int sampleRate, int channels) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // 0 if the voice cannot start. Calls naming an unknown or finished voice do nothing.
    virtual VoiceId Play(const VoiceStart& start) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetPaused(VoiceId voice, bool paused) = 0;
    // The global pause: holds every voice, started ones included, until lifted; lifting it
    // leaves individually paused voices paused.
    virtual void PauseAll(bool paused) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    // Once per frame with the frame's unscaled seconds.
    virtual void Mix(float seconds) = 0;
};

struct AudioEvent {
    enum class Kind {
        Open,
        Close,
        Play,
        Stop,
        End,
        Pause,
        Resume,
        Volume,
        PauseAll,
        ResumeAll,
        MasterVolume
    };
    Kind kind = Kind::Play;
    VoiceId voice = 0;
    std::string clip;
    float volume = 0;
    bool loop = false;
    double position = 0;  // Play: the start; Stop/Pause/Resume/End: where the voice was
};

const char* AudioEventKindName(AudioEvent::Kind kind);

class NullAudioBackend : public AudioBackend {
public:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        double position = 0;
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        bool paused = false;
    };

    const char* Name() const override { return "null"; }
    bool Open(int sampleRate, int channels) override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    VoiceId Play(const VoiceStart& start) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void PauseAll(bool paused) override;
    void SetMasterVolume(float volume) override;
    // Advances unpaused voices; a non-looping voice that runs out ends (an End event).
    void Mix(float seconds) override;

    const std::vector<AudioEvent>& Events() const { return events_; }
    std::vector<AudioEvent> EventsOf(AudioEvent::Kind kind) const;
    void ClearEvents() { events_.clear(); }

    // Voices that have started and not ended or been stopped, paused ones included.
    std::vector<Voice> Voices() const;
    const Voice* FindVoice(VoiceId id) const;
    bool allPaused() const { return allPaused_; }
    float masterVolume() const { return master_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // Seconds during which voices of the named clip were audible: advancing, not paused, and
    // at a volume above 0 after the master volume. Overlapping voices each count.
    double HeardSeconds(std::string_view clip) const;

private:
    void Record(AudioEvent::Kind kind, const Voice* v);

    bool open_ = false;
    int sampleRate_ = 0;
    int channels_ = 0;
    bool allPaused_ = false;
    float master_ = 1;
    VoiceId nextId_ = 1;
    std::map<VoiceId, Voice> voices_;
    std::vector<AudioEvent> events_;
    std::map<std::string, double, std::less<>> heard_;
};

}  // namespace crowdrun
