#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <map>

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
    samples.resize(samples.size() - samples.size() % size_t(channels));
    for (float& s : samples) s = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
    samples_ = std::move(samples);
}

std::shared_ptr<AudioClip> AudioClip::FromInt16(int sampleRate, int channels,
                                                const std::vector<int16_t>& samples) {
    std::vector<float> f(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) f[i] = float(samples[i]) / 32768.0f;
    return std::make_shared<AudioClip>(sampleRate, channels, std::move(f));
}

std::vector<int16_t> AudioClip::ToInt16() const {
    std::vector<int16_t> out(samples_.size());
    for (size_t i = 0; i < samples_.size(); ++i)
        out[i] = int16_t(std::lround(std::clamp(samples_[i] * 32767.0f, -32768.0f, 32767.0f)));
    return out;
}

namespace {
std::map<std::string, ClipGenerator>& Generators() {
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
