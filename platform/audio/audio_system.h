#pragma once
// The engine system that steps audio: Engine::Current().System<AudioSystem>().
// Each frame (after the behaviours' updates) it applies the listener's pause and volume,
// mixes the backend and advances every enabled source by the unscaled frame time.
// It starts on a NullAudioBackend; the desktop swaps in SdlAudioBackend with SetBackend.
#include <memory>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/engine/engine.h"

namespace crowdrun {

class AudioSource;

class AudioSystem : public EngineSystem {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    AudioSystem();
    ~AudioSystem() override;

    void Update() override;
    // Stops every voice and closes the output; sources stay silent afterwards.
    void Shutdown() override;
    // A backgrounded application falls silent, as if the listener were paused.
    void ApplicationPause(bool paused) override;
    // Silences everything while something covers the game as a phone's other activity would
    // (a full-screen ad), leaving AudioListener::pause, the player's own switch, as it is.
    void SetSuspended(bool suspended);
    bool suspended() const { return suspended_; }
    // The output is held now, for whatever reason (listener, background, suspension).
    bool outputPaused() const { return appliedPause_; }

    // Opens `backend` and moves every playing voice onto it at its current position. If it
    // cannot open, logs, keeps the current backend and returns false.
    bool SetBackend(std::unique_ptr<AudioBackend> backend, int sampleRate = kSampleRate,
                    int channels = kChannels);
    AudioBackend& backend() { return *backend_; }
    size_t sourceCount() const { return sources_.size(); }

    // Brings the backend in line with AudioListener::pause and AudioListener::volume now
    // rather than at the next frame; sources call it before starting a voice.
    void ApplyListener();

private:
    friend class AudioSource;
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioSource*> sources_;
    bool appliedPause_ = false;
    bool applicationPaused_ = false;
    bool suspended_ = false;
    float appliedVolume_ = 1;
    bool shutDown_ = false;
};

}  // namespace crowdrun
