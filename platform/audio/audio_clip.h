#pragma once
// Audio clips: decoded sound kept in memory as interleaved float samples in [-1, 1].
// The game's two clips are made by our own synthesiser on first use (see clip_synth.h), so
// nothing is shipped or downloaded; AssetRef<AudioClip>::Load("MainBg") finds them once
// RegisterAudioClipLoader() (or RegisterAudioComponents()) has run.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/asset.h"

namespace crowdrun {

class AudioClip : public Asset {
public:
    static constexpr const char* kAssetKind = "audio";

    // `samples` are interleaved frames; values are clamped into [-1, 1] (NaN becomes 0) and a
    // trailing partial frame is dropped. A rate or channel count below 1 makes an empty clip.
    AudioClip(int sampleRate, int channels, std::vector<float> samples);
    static std::shared_ptr<AudioClip> FromInt16(int sampleRate, int channels,
                                                const std::vector<int16_t>& samples);
    // A clip whose samples a worker thread makes, so that making them stays off the thread
    // that asks for the clip; `frames` is its length, known up front. samples() waits for the
    // worker the first time; nothing else does.
    static std::shared_ptr<AudioClip> MadeInBackground(int sampleRate, int channels, size_t frames,
                                                       std::function<std::vector<float>()> make);

    const std::string& name() const { return Name(); }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // Samples per channel.
    size_t frameCount() const { return frames_; }
    double length() const { return sampleRate_ > 0 ? double(frameCount()) / sampleRate_ : 0.0; }
    const std::vector<float>& samples() const {
        return pending_.valid() ? pending_.get() : samples_;
    }
    std::vector<int16_t> ToInt16() const;

private:
    AudioClip() = default;
    // Whole frames only, each value in [-1, 1], NaN as 0.
    static void Sanitize(std::vector<float>& samples, int channels);

    int sampleRate_ = 0;
    int channels_ = 0;
    size_t frames_ = 0;
    std::vector<float> samples_;
    std::shared_future<std::vector<float>> pending_;
};

// Registers the loader of kind "audio": the generated clips "MainBg" and "coinSound", and
// those registered with RegisterGeneratedClip. Any other name fails with a clear error.
void RegisterAudioClipLoader();

// Makes `name` loadable as an audio clip made by `make` on first use (and again after the
// cache dropped it). A second registration of a name replaces the first.
using ClipGenerator = std::function<std::shared_ptr<AudioClip>()>;
void RegisterGeneratedClip(const std::string& name, ClipGenerator make);

}  // namespace crowdrun
