/*
 * Plays clips through SDL_mixer by handing it raw PCM already in the device's own format. Play
 * finds or makes the clip's converted samples, picks a free channel, builds a private buffer when
 * pitch or a looped start needs one, and records the voice under a new id. voices_ and
 * channelOwner_ refer to each other, and a voice is kept only while both agree and its channel
 * still plays. The chunks borrow their sample memory, so the buffers must outlive playback; Close
 * therefore halts the channels before it frees anything.
 */
#include "platform/desktop/audio_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/log/log.h"

namespace crowdrun {
namespace {

constexpr int kInitialChannels = 16;
constexpr int kMaxChannels = 256;

// Maps 0..1 onto the mixer's integer scale, whose maximum is 128, so 0.5 gives 64; values outside
// the range are clamped.
int MixVolume(float v) {
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

SdlAudioBackend::SdlAudioBackend() = default;

SdlAudioBackend::~SdlAudioBackend() {
    Close();
}

bool SdlAudioBackend::Open(int sampleRate, int channels) {
    if (open_) Close();
    // If audio was already running, initedSubsystem_ stays false and Close leaves the subsystem up
    // for whoever started it.
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Error(std::string("audio: SDL audio cannot start: ") + SDL_GetError());
            return false;
        }
        initedSubsystem_ = true;
    }
    if (Mix_OpenAudio(sampleRate, AUDIO_S16SYS, channels, 1024) != 0) {
        Log::Error(std::string("audio: cannot open the output: ") + Mix_GetError());
        if (initedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initedSubsystem_ = false;
        return false;
    }
    // The device may settle on values other than those asked for, so rate_ and channels_ are read
    // back; Convert builds its samples to match them.
    Uint16 format = 0;
    Mix_QuerySpec(&rate_, &format, &channels_);
    if (format != AUDIO_S16SYS || rate_ < 1 || channels_ < 1) {
        Log::Error("audio: the output opened in a format other than 16-bit PCM; closing it");
        Mix_CloseAudio();
        if (initedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initedSubsystem_ = false;
        return false;
    }
    // Owner 0 means a free channel. Voice ids start at 1, so the two never mix.
    channelOwner_.assign(size_t(Mix_AllocateChannels(kInitialChannels)), 0);
    open_ = true;
    allPaused_ = false;
    Log::Info("audio: SDL_mixer on \"" +
              std::string(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") +
              "\", " + std::to_string(rate_) + " Hz, " + std::to_string(channels_) + " channels");
    return true;
}

void SdlAudioBackend::Close() {
    if (!open_) return;
    // Halting comes first because the channels read the buffers that the next lines free.
    Mix_HaltChannel(-1);
    for (auto& [id, v] : voices_) Release(v);
    voices_.clear();
    for (auto& [key, c] : converted_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    converted_.clear();
    channelOwner_.clear();
    Mix_CloseAudio();
    if (initedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initedSubsystem_ = false;
    open_ = false;
}

// Resamples by linear interpolation. The clip must have at least one frame, since a loop wraps
// with a modulo by the frame count; Play turns empty clips away before this is reached.
std::vector<int16_t> SdlAudioBackend::Convert(const AudioClip& clip, float pitch, bool loop) const {
    const size_t inFrames = clip.frameCount();
    const int inCh = clip.channels();
    const auto& in = clip.samples();
    // Source frames per output frame.
    const double step = double(clip.sampleRate()) * pitch / rate_;
    // A 22050 Hz clip on a 44100 Hz device at pitch 1 has a step of 0.5, so 100 frames become 200;
    // at pitch 2 the step is 1 and they stay 100. Very short clips still yield one frame.
    const size_t outFrames = std::max<size_t>(1, size_t(std::floor(double(inFrames) / step)));
    std::vector<int16_t> out(outFrames * size_t(channels_));
    auto sample = [&](size_t frame, int outChannel) -> float {
        if (frame >= inFrames) {
            // Interpolating past the end wraps for a loop and fades to silence otherwise.
            if (!loop) return 0.0f;
            frame %= inFrames;
        }
        const float* f = &in[frame * size_t(inCh)];
        if (inCh == channels_) return f[outChannel];
        if (inCh == 1) return f[0];
        // Folding down to mono averages the channels, so the result cannot get louder than its
        // loudest input. In the other mismatches channels are copied by index, and output channels
        // the clip lacks stay silent.
        if (channels_ == 1) {
            float sum = 0;
            for (int c = 0; c < inCh; ++c) sum += f[c];
            return sum / float(inCh);
        }
        return outChannel < inCh ? f[outChannel] : 0.0f;
    };
    for (size_t o = 0; o < outFrames; ++o) {
        const double pos = double(o) * step;
        const size_t i = size_t(pos);
        const float t = float(pos - double(i));
        for (int c = 0; c < channels_; ++c) {
            const float s = sample(i, c) + (sample(i + 1, c) - sample(i, c)) * t;
            out[o * size_t(channels_) + size_t(c)] =
                int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        }
    }
    return out;
}

// Returns the cached conversion, made on the clip's first use and kept until Close. The pointer
// stays valid while other clips are added, because map nodes do not move.
SdlAudioBackend::Converted* SdlAudioBackend::ConvertedFor(
    const std::shared_ptr<const AudioClip>& clip) {
    auto it = converted_.find(clip.get());
    if (it != converted_.end()) return &it->second;
    Converted c;
    c.clip = clip;
    // Converted as a loop, so the last frame interpolates into the first: seamless when it
    // repeats; for a one-shot it touches only the final frame, where rates differ.
    c.pcm = Convert(*clip, 1.0f, true);
    // The chunk points into c.pcm without copying it. Moving c into the map below keeps the
    // vector's heap block, so that pointer still holds.
    c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()),
                                Uint32(c.pcm.size() * sizeof(int16_t)));
    if (!c.chunk) {
        Log::Error("audio: cannot make a mixer chunk for \"" + clip->name() +
                   "\": " + Mix_GetError());
        return nullptr;
    }
    return &converted_.emplace(clip.get(), std::move(c)).first->second;
}

// Drops voices whose channel has finished or now belongs to another voice. Mix_Playing also
// reports paused channels as playing, so a paused voice is kept.
void SdlAudioBackend::Reap() {
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        const bool mine = v.channel >= 0 && size_t(v.channel) < channelOwner_.size() &&
                          channelOwner_[size_t(v.channel)] == it->first;
        if (!mine || !Mix_Playing(v.channel)) {
            if (mine) channelOwner_[size_t(v.channel)] = 0;
            Release(v);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlAudioBackend::Release(Voice& v) {
    // A halted or finished channel no longer reads the chunk, so it may go.
    if (v.ownChunk) Mix_FreeChunk(v.ownChunk);
    v.ownChunk = nullptr;
    v.ownPcm.clear();
}

// Returns an idle channel, or -1 when none can be had. Reaping first clears the owners of finished
// voices, so their channels can be reused.
int SdlAudioBackend::FreeChannel() {
    Reap();
    for (size_t c = 0; c < channelOwner_.size(); ++c)
        if (channelOwner_[c] == 0 && !Mix_Playing(int(c))) return int(c);
    if (channelOwner_.size() >= size_t(kMaxChannels)) return -1;
    const size_t before = channelOwner_.size();
    // Doubles the pool from 16 up to 256; the first new channel has the old size as its index.
    channelOwner_.resize(
        size_t(Mix_AllocateChannels(int(std::min<size_t>(before * 2, kMaxChannels)))), 0);
    return channelOwner_.size() > before ? int(before) : -1;
}

void SdlAudioBackend::ApplyChannelVolume(const Voice& v) const {
    Mix_Volume(v.channel, MixVolume(v.volume));
}

VoiceId SdlAudioBackend::Play(const VoiceStart& start) {
    if (!open_ || !start.clip || start.clip->frameCount() == 0) return 0;
    Converted* base = ConvertedFor(start.clip);
    if (!base) return 0;
    const int channel = FreeChannel();
    if (channel < 0) {
        Log::Warning("audio: all " + std::to_string(kMaxChannels) + " mixer channels are busy; \"" +
                     start.clip->name() + "\" not played");
        return 0;
    }
    Voice v;
    v.channel = channel;
    v.volume = std::clamp(start.volume, 0.0f, 1.0f);
    const float pitch = start.pitch > 0 ? start.pitch : 1.0f;
    const bool pitched = std::abs(pitch - 1.0f) > 1e-4f;
    // Pitched samples go into the voice's own buffer; otherwise pcm refers to the shared
    // conversion and nothing is copied.
    const std::vector<int16_t>& pcm =
        pitched ? (v.ownPcm = Convert(*start.clip, pitch, start.loop)) : base->pcm;
    const size_t frames = pcm.size() / size_t(channels_);
    // startSeconds counts in the unpitched clip. At 44100 Hz and pitch 2, a start of 2 s is output
    // frame 44100, since the pitched copy runs twice as fast.
    size_t offset = size_t(std::max(0.0, start.startSeconds) * rate_ / pitch);
    // A start at or past the end plays from the beginning.
    if (offset >= frames) offset = 0;
    const size_t ch = size_t(channels_);
    Mix_Chunk* chunk = base->chunk;
    if (start.loop && offset > 0) {
        // Looping from the middle: a copy rotated to start there repeats just as seamlessly.
        std::vector<int16_t> rotated(pcm.begin() + std::ptrdiff_t(offset * ch), pcm.end());
        rotated.insert(rotated.end(), pcm.begin(), pcm.begin() + std::ptrdiff_t(offset * ch));
        v.ownPcm = std::move(rotated);
        offset = 0;
    }
    // The voice needs its own chunk if it has its own samples or starts partway through. A
    // one-shot at normal pitch points straight into base->pcm, which lives until Close and so
    // outlasts the voice.
    if (!v.ownPcm.empty() || offset > 0) {
        const std::vector<int16_t>& src = v.ownPcm.empty() ? base->pcm : v.ownPcm;
        const size_t bytes = (src.size() - offset * ch) * sizeof(int16_t);
        chunk = v.ownChunk = Mix_QuickLoad_RAW(
            reinterpret_cast<Uint8*>(const_cast<int16_t*>(src.data() + offset * ch)),
            Uint32(bytes));
        if (!chunk) {
            Log::Error("audio: cannot make a mixer chunk for \"" + start.clip->name() +
                       "\": " + Mix_GetError());
            return 0;
        }
    }
    // Silent until it is known whether the global pause holds it.
    Mix_Volume(channel, 0);
    if (Mix_PlayChannel(channel, chunk, start.loop ? -1 : 0) < 0) {
        Log::Error("audio: cannot play \"" + start.clip->name() + "\": " + Mix_GetError());
        Release(v);
        return 0;
    }
    if (allPaused_) Mix_Pause(channel);
    ApplyChannelVolume(v);
    // The voice is recorded only once its channel is playing, so the failures above leave no entry
    // behind. Moving it keeps the sample buffer where the chunk expects it.
    const VoiceId id = nextId_++;
    channelOwner_[size_t(channel)] = id;
    voices_.emplace(id, std::move(v));
    return id;
}

void SdlAudioBackend::Stop(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    // Halts the channel only if this voice still owns it, so a stale voice cannot cut off another
    // sound.
    if (channelOwner_[size_t(v.channel)] == voice) {
        Mix_HaltChannel(v.channel);
        channelOwner_[size_t(v.channel)] = 0;
    }
    Release(v);
    voices_.erase(it);
}

void SdlAudioBackend::SetVolume(VoiceId voice, float volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.volume = std::clamp(volume, 0.0f, 1.0f);
    ApplyChannelVolume(it->second);
}

void SdlAudioBackend::SetPaused(VoiceId voice, bool paused) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // The wish is stored even during a global pause; an unpaused voice then waits for
    // PauseAll(false) to resume it.
    it->second.paused = paused;
    if (paused)
        Mix_Pause(it->second.channel);
    else if (!allPaused_)
        Mix_Resume(it->second.channel);
}

void SdlAudioBackend::PauseAll(bool paused) {
    if (!open_ || allPaused_ == paused) return;
    allPaused_ = paused;
    if (paused) {
        Mix_Pause(-1);
        return;
    }
    // Voices paused on their own stay paused when the global pause ends.
    for (auto& [id, v] : voices_)
        if (!v.paused) Mix_Resume(v.channel);
}

void SdlAudioBackend::SetMasterVolume(float volume) {
    if (open_) Mix_MasterVolume(MixVolume(volume));
}

// SDL_mixer mixes on its own audio thread, so the elapsed time is not needed and this call only
// clears finished voices.
void SdlAudioBackend::Mix(float) {
    if (open_) Reap();
}

}  // namespace crowdrun
