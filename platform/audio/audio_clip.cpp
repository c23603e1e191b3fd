/*
 * Turns raw sample data into clips and hands them to the asset system by name. A clip either holds
 * its samples from construction or holds a shared future that a worker thread fulfils; readers go
 * through samples(), so both kinds look alike to them. Both routes run Sanitize before samples
 * become readable. The loader tries the two built-in names first, then a process-wide table of
 * generators filled by RegisterGeneratedClip.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <thread>

#include "platform/audio/clip_synth.h"
#include "platform/log/log.h"

namespace crowdrun {

AudioClip::AudioClip(int sampleRate, int channels, std::vector<float> samples) {
    if (sampleRate < 1 || channels < 1) {
        Log::Error("audio clip with sample rate " + std::to_string(sampleRate) + " and " +
                   std::to_string(channels) + " channels: left empty");
        return;
    }
    sampleRate_ = sampleRate;
    channels_ = channels;
    // Must run before the division below: 7 samples in stereo shrink to 6, so frames_ becomes 3
    // and matches the stored data.
    Sanitize(samples, channels);
    frames_ = samples.size() / size_t(channels);
    samples_ = std::move(samples);
}

void AudioClip::Sanitize(std::vector<float>& samples, int channels) {
    samples.resize(samples.size() - samples.size() % size_t(channels));
    // NaN needs its own test because it compares false with both bounds, so clamp would let it
    // through.
    for (float& s : samples) s = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
}

std::shared_ptr<AudioClip> AudioClip::MadeInBackground(int sampleRate, int channels, size_t frames,
                                                       std::function<std::vector<float>()> make) {
    // An empty `make` is caught here because calling it on the worker would throw.
    if (sampleRate < 1 || channels < 1 || !make)
        return std::make_shared<AudioClip>(sampleRate, channels, std::vector<float>{});
    // make_shared cannot reach the private default constructor, hence the plain new.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->sampleRate_ = sampleRate;
    clip->channels_ = channels;
    clip->frames_ = frames;
    std::promise<std::vector<float>> made;
    // The future has to be taken before the promise moves into the thread. Sharing it lets
    // samples() call get() repeatedly.
    clip->pending_ = made.get_future().share();
    // Detached, so that a process ending early does not wait for it; it touches nothing but
    // its own data and the promise.
    std::thread([made = std::move(made), make = std::move(make), channels, frames]() mutable {
        std::vector<float> samples = make();
        Sanitize(samples, channels);
        // frameCount() may have been read already, so a short result is padded with silence and a
        // long one cut.
        samples.resize(frames * size_t(channels), 0.0f);  // exactly as announced
        made.set_value(std::move(samples));
    }).detach();
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromInt16(int sampleRate, int channels,
                                                const std::vector<int16_t>& samples) {
    std::vector<float> f(samples.size());
    // Dividing by 32768 maps -32768 to exactly -1 and keeps 32767 just below 1.
    for (size_t i = 0; i < samples.size(); ++i) f[i] = float(samples[i]) / 32768.0f;
    return std::make_shared<AudioClip>(sampleRate, channels, std::move(f));
}

// On a background clip this blocks until the worker is done. A stored 16384 comes in as 0.5,
// scales to 16383.5 and rounds back to 16384.
std::vector<int16_t> AudioClip::ToInt16() const {
    const std::vector<float>& in = samples();
    std::vector<int16_t> out(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = int16_t(std::lround(std::clamp(in[i] * 32767.0f, -32768.0f, 32767.0f)));
    return out;
}

namespace {
std::map<std::string, ClipGenerator>& Generators() {
    // Built on the first call, so registrations made during static initialisation find the table
    // ready.
    static std::map<std::string, ClipGenerator> generators;
    return generators;
}
}  // namespace

void RegisterGeneratedClip(const std::string& name, ClipGenerator make) {
    Generators()[name] = std::move(make);
}

void RegisterAudioClipLoader() {
    AssetRegistry::RegisterLoader(
        AudioClip::kAssetKind,
        [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
            if (name == kMainBgClipName) return MakeMainBgClip();
            if (name == kCoinSoundClipName) return MakeCoinSoundClip();
            auto it = Generators().find(name);
            if (it != Generators().end() && it->second) {
                if (std::shared_ptr<AudioClip> clip = it->second()) {
                    clip->SetName(name);
                    return clip;
                }
                error = "the generator of audio clip \"" + name + "\" made nothing";
                return nullptr;
            }
            std::string known =
                std::string("\"") + kMainBgClipName + "\", \"" + kCoinSoundClipName + "\"";
            for (const auto& [n, make] : Generators()) known += ", \"" + n + "\"";
            error = "no audio clip \"" + name + "\" (the generated clips are " + known + ")";
            return nullptr;
        });
}

}  // namespace crowdrun
