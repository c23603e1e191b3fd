/*
 * Simulates playback without sound: it keeps a map of voices, moves their positions forward by the
 * seconds passed to Mix, and appends an event to a log as voices and global settings change. Play
 * and Mix do nothing until Open has succeeded. Close drops the voices but keeps the log, the heard
 * totals, the master volume and the global pause.
 */
#include "platform/audio/audio_backend.h"

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"

namespace crowdrun {

const char* AudioEventKindName(AudioEvent::Kind kind) {
    switch (kind) {
        case AudioEvent::Kind::Open:
            return "Open";
        case AudioEvent::Kind::Close:
            return "Close";
        case AudioEvent::Kind::Play:
            return "Play";
        case AudioEvent::Kind::Stop:
            return "Stop";
        case AudioEvent::Kind::End:
            return "End";
        case AudioEvent::Kind::Pause:
            return "Pause";
        case AudioEvent::Kind::Resume:
            return "Resume";
        case AudioEvent::Kind::Volume:
            return "Volume";
        case AudioEvent::Kind::PauseAll:
            return "PauseAll";
        case AudioEvent::Kind::ResumeAll:
            return "ResumeAll";
        case AudioEvent::Kind::MasterVolume:
            return "MasterVolume";
    }
    return "?";
}

// Copies the voice's state as it is now, so callers change the voice before recording and erase it
// after. With a null voice the event keeps its defaults, voice 0 among them.
void NullAudioBackend::Record(AudioEvent::Kind kind, const Voice* v) {
    AudioEvent e;
    e.kind = kind;
    if (v) {
        e.voice = v->id;
        e.clip = v->clip ? v->clip->name() : std::string();
        e.volume = v->volume;
        e.loop = v->loop;
        e.position = v->position;
    }
    events_.push_back(std::move(e));
}

bool NullAudioBackend::Open(int sampleRate, int channels) {
    if (sampleRate < 1 || channels < 1) {
        Log::Error("null audio backend: cannot open " + std::to_string(sampleRate) + " Hz, " +
                   std::to_string(channels) + " channels");
        return false;
    }
    open_ = true;
    sampleRate_ = sampleRate;
    channels_ = channels;
    Record(AudioEvent::Kind::Open, nullptr);
    return true;
}

// Voices dropped here get no Stop or End event; the log shows just the Close.
void NullAudioBackend::Close() {
    if (!open_) return;
    voices_.clear();
    open_ = false;
    Record(AudioEvent::Kind::Close, nullptr);
}

VoiceId NullAudioBackend::Play(const VoiceStart& start) {
    if (!open_ || !start.clip || start.clip->frameCount() == 0) return 0;
    Voice v;
    v.id = nextId_++;
    v.clip = start.clip;
    // A start past the end is pulled back to the end: 5 s into a 3 s clip becomes 3, and the next
    // Mix that advances the voice ends it with nothing heard, or wraps it if it loops.
    v.position = std::clamp(start.startSeconds, 0.0, start.clip->length());
    v.volume = std::clamp(start.volume, 0.0f, 1.0f);
    // Mix divides by the pitch, so it must stay above zero.
    v.pitch = start.pitch > 0 ? start.pitch : 1.0f;
    v.loop = start.loop;
    auto& stored = voices_[v.id] = std::move(v);
    Record(AudioEvent::Kind::Play, &stored);
    return stored.id;
}

void NullAudioBackend::Stop(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Record(AudioEvent::Kind::Stop, &it->second);
    voices_.erase(it);
}

void NullAudioBackend::SetVolume(VoiceId voice, float volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.volume = std::clamp(volume, 0.0f, 1.0f);
    Record(AudioEvent::Kind::Volume, &it->second);
}

void NullAudioBackend::SetPaused(VoiceId voice, bool paused) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || it->second.paused == paused) return;
    it->second.paused = paused;
    Record(paused ? AudioEvent::Kind::Pause : AudioEvent::Kind::Resume, &it->second);
}

void NullAudioBackend::PauseAll(bool paused) {
    // Separate from each voice's own paused flag, so lifting it leaves those as they were.
    if (allPaused_ == paused) return;
    allPaused_ = paused;
    Record(paused ? AudioEvent::Kind::PauseAll : AudioEvent::Kind::ResumeAll, nullptr);
}

void NullAudioBackend::SetMasterVolume(float volume) {
    master_ = std::clamp(volume, 0.0f, 1.0f);
    AudioEvent e;
    e.kind = AudioEvent::Kind::MasterVolume;
    e.volume = master_;
    events_.push_back(std::move(e));
}

void NullAudioBackend::Mix(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!open_ || allPaused_ || !(seconds > 0)) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        if (v.paused) {
            ++it;
            continue;
        }
        const double length = v.clip->length();
        double audible = seconds;
        v.position += double(seconds) * v.pitch;
        bool ended = false;
        if (v.position >= length) {
            if (v.loop) {
                // One step may span several loops: in a 2 s clip, 1.5 plus 3 gives 4.5, which
                // wraps to 0.5.
                v.position = std::fmod(v.position, length);
            } else {
                // The overshoot is in clip seconds; dividing by pitch turns it into real time. At
                // 2 s of a 3 s clip, pitch 2 and a 1 s step reach 4, so 1 / 2 = 0.5 s is taken off
                // and 0.5 s was audible.
                audible -= (v.position - length) / v.pitch;
                v.position = length;
                ended = true;
            }
        }
        if (v.volume * master_ > 0) heard_[v.clip->name()] += std::max(0.0, audible);
        if (ended) {
            Record(AudioEvent::Kind::End, &v);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<AudioEvent> NullAudioBackend::EventsOf(AudioEvent::Kind kind) const {
    std::vector<AudioEvent> out;
    for (const auto& e : events_)
        if (e.kind == kind) out.push_back(e);
    return out;
}

std::vector<NullAudioBackend::Voice> NullAudioBackend::Voices() const {
    std::vector<Voice> out;
    for (const auto& [id, v] : voices_) out.push_back(v);
    return out;
}

// The pointer goes stale once the voice is stopped, ends in Mix, or the backend is closed.
const NullAudioBackend::Voice* NullAudioBackend::FindVoice(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

double NullAudioBackend::HeardSeconds(std::string_view clip) const {
    auto it = heard_.find(clip);
    return it == heard_.end() ? 0.0 : it->second;
}

}  // namespace crowdrun
