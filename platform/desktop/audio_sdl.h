#pragma once
// The desktop's sound: AudioBackend over SDL2_mixer. Each voice is one mixer channel playing a
// Mix_Chunk built from the clip's samples (converted once per clip to the device's rate and
// channel count as 16-bit PCM).
//
// Machines without a sound card choose SDL's output driver through the environment:
//   SDL_AUDIODRIVER=dummy                                   opens, mixes, discards
//   SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/x.raw       writes the mix to the file as raw
//                                                           signed 16-bit frames at the opened
//                                                           rate and channel count
// e.g. `sox -t raw -r 44100 -e signed -b 16 -c 2 /tmp/x.raw x.wav` to listen to it.
//
// Close it (AudioSystem::Shutdown, run when the engine goes) before SDL_Quit.
// Pitch and a start position other than 0 are baked into a voice's own copy of the samples
// when it starts, since mixer channels can neither seek nor resample.
#include <map>
#include <memory>
#include <vector>

#include "platform/audio/audio_backend.h"

struct Mix_Chunk;

namespace crowdrun {

class SdlAudioBackend : public AudioBackend {
public:
    SdlAudioBackend();
    ~SdlAudioBackend() override;

    const char* Name() const override { return "sdl_mixer"; }
    bool Open(int sampleRate, int channels) override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    VoiceId Play(const VoiceStart& start) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void PauseAll(bool paused) override;
    void SetMasterVolume(float volume) override;
    // Frees the voices whose channels have finished.
    void Mix(float seconds) override;

    int deviceRate() const { return rate_; }
    int deviceChannels() const { return channels_; }
    size_t voiceCount() const { return voices_.size(); }

private:
    struct Converted {
        std::shared_ptr<const AudioClip> clip;  // kept so the key stays unique
        std::vector<int16_t> pcm;
        Mix_Chunk* chunk = nullptr;
    };
    struct Voice {
        int channel = -1;
        Mix_Chunk* ownChunk = nullptr;  // freed with the voice; null when the clip's chunk plays
        std::vector<int16_t> ownPcm;
        float volume = 1;
        bool paused = false;
    };

    Converted* ConvertedFor(const std::shared_ptr<const AudioClip>& clip);
    std::vector<int16_t> Convert(const AudioClip& clip, float pitch, bool loop) const;
    int FreeChannel();
    void Reap();
    void Release(Voice& v);
    void ApplyChannelVolume(const Voice& v) const;

    bool open_ = false;
    bool initedSubsystem_ = false;
    int rate_ = 0;
    int channels_ = 0;
    bool allPaused_ = false;
    VoiceId nextId_ = 1;
    std::map<const AudioClip*, Converted> converted_;
    std::map<VoiceId, Voice> voices_;
    std::vector<VoiceId> channelOwner_;  // which voice each mixer channel plays
};

}  // namespace crowdrun
