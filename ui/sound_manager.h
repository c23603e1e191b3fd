#pragma once
// Music and sound effects by clip name, reached through static operations:
//
//     SoundManager::PlayMusic("MainBg");
//     SoundManager::PlaySfx("coinSound");
//     SoundManager::PauseMusic(2.0f);   // fades out over two seconds of real time
//
// The first manager created serves the whole application and keeps its object across scene
// loads, so it belongs in the start scene; a second one logs an error and stays inert. It adds
// two channels to its object: effects first, then music (looping). The settings' sound switch
// does not come here: it pauses all audio output at once (AudioListener::pause).
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/time/routine.h"

namespace crowdrun {

class SoundManager : public Behaviour {
    CROWDRUN_COMPONENT(SoundManager)
    void Fields(FieldVisitor& v) override {
        v("music", music);
        v("sfx", sfx);
        v("isPlayOnStart", isPlayOnStart);
    }

    std::vector<AssetRef<AudioClip>> music;
    std::vector<AssetRef<AudioClip>> sfx;
    // Start "MainBg" when the manager is created.
    bool isPlayOnStart = false;

    // Rewinds the music channel and sets its volume to 1, then plays the named track.
    static void PlayMusic(const std::string& trackName);
    static void PlaySfx(const std::string& sfxName);
    static void PlaySfx(const AssetRef<AudioClip>& clip);
    static void StopSfx();
    static void StopMusic();
    // Above 0: fades the music out over `fadeTime` seconds of real time, then pauses it; at or
    // below 0: pauses at once.
    static void PauseMusic(float fadeTime);
    // Volume back to 1, and plays on.
    static void UnpauseMusic();

    // The live manager, or null.
    static SoundManager* Instance() { return soundMan.Get(); }

    // The first clip of `pool` named exactly `soundName` plays on `audioOut`; none: a warning.
    void PlaySound(const std::string& soundName, const std::vector<AssetRef<AudioClip>>& pool,
                   AudioSource& audioOut);
    // Sets the channel's clip and plays it. An effects channel plays it as a one-shot, which may
    // overlap what it plays already; a looping channel (music) plays it as its own clip, so the
    // track repeats.
    void PlaySound(const AssetRef<AudioClip>& clip, AudioSource& audioOut);
    // A track of `music` picked at random.
    void PlaySoundShufle(AudioSource& audioOut);
    void StopSound(AudioSource& audioOut);
    Routine FadeMusicOut(float time);

    AudioSource* sfxChannel() const { return sfxAudio.Get(); }
    AudioSource* musicChannel() const { return musicAudio.Get(); }

    void OnCreate() override;

private:
    // The live manager with both channels, or null after logging `what` was not done.
    static SoundManager* Live(const char* what);

    static inline Ref<SoundManager> soundMan;
    Ref<AudioSource> sfxAudio;
    Ref<AudioSource> musicAudio;
};

}  // namespace crowdrun
