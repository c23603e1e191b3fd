/*
 * Plays music and effects through two audio channels owned by one manager, which static calls
 * reach through soundMan. A call by name searches the matching clip list, then hands the clip to
 * the PlaySound overload that picks looping or one-shot playback from the channel's loop flag.
 * Pausing with a fade runs as a coroutine on the manager and lowers the music volume step by step,
 * so starting or resuming music sets the volume back to 1.
 */
#include "ui/sound_manager.h"

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/scene/game_object.h"
#include "platform/time/time.h"

namespace crowdrun {

void SoundManager::OnCreate() {
    // Leaving here keeps soundMan on the first manager and adds no channels to this one, so static
    // calls never reach it.
    if (soundMan) {
        Log::Error("More than one SoundManager found in the scene");
        return;
    }
    soundMan = this;
    sfxAudio = gameObject().AddComponent<AudioSource>();
    musicAudio = gameObject().AddComponent<AudioSource>();
    sfxAudio->SetPlayOnAwake(false);
    musicAudio->SetPlayOnAwake(false);
    musicAudio->SetLoop(true);
    // PlayMusic finds the manager through soundMan and needs the music channel with its loop flag
    // set; called any earlier, it would only warn or play the track once.
    if (isPlayOnStart) PlayMusic("MainBg");
    Engine::Current().MarkPersistent(gameObject());
}

SoundManager* SoundManager::Live(const char* what) {
    SoundManager* m = soundMan.Get();
    // Both channels are required, even by callers that use just one of them, so the result can be
    // used without further checks.
    if (!m || !m->sfxAudio || !m->musicAudio) {
        Log::Warning(std::string(what) + ": no SoundManager in the scene");
        return nullptr;
    }
    return m;
}

void SoundManager::PlayMusic(const std::string& trackName) {
    SoundManager* m = soundMan.Get();
    if (!m || !m->musicAudio) {
        Log::Warning("Attempt to play a sound with no SoundManager in the scene");
        return;
    }
    m->musicAudio->SetTime(0);
    m->musicAudio->SetVolume(1);
    m->PlaySound(trackName, m->music, *m->musicAudio);
}

void SoundManager::PlaySfx(const std::string& sfxName) {
    SoundManager* m = soundMan.Get();
    if (!m || !m->sfxAudio) {
        Log::Warning("Attempt to play a sound with no SoundManager in the scene ");
        return;
    }
    m->PlaySound(sfxName, m->sfx, *m->sfxAudio);
}

void SoundManager::PlaySfx(const AssetRef<AudioClip>& clip) {
    if (SoundManager* m = Live("PlaySfx")) m->PlaySound(clip, *m->sfxAudio);
}

void SoundManager::StopSfx() {
    if (SoundManager* m = Live("StopSfx")) m->StopSound(*m->sfxAudio);
}

void SoundManager::StopMusic() {
    if (SoundManager* m = Live("StopMusic")) m->StopSound(*m->musicAudio);
}

void SoundManager::PauseMusic(float fadeTime) {
    SoundManager* m = Live("PauseMusic");
    if (!m) return;
    if (fadeTime > 0) {
        m->StartCoroutine(std::make_unique<Routine>(m->FadeMusicOut(fadeTime)));
    } else {
        m->musicAudio->Pause();
    }
}

void SoundManager::UnpauseMusic() {
    SoundManager* m = Live("UnpauseMusic");
    if (!m) return;
    // A finished fade leaves the channel paused at its last, low volume; without this line the
    // music would resume almost silent.
    m->musicAudio->SetVolume(1);
    m->musicAudio->Play();
}

void SoundManager::PlaySound(const std::string& soundName,
                             const std::vector<AssetRef<AudioClip>>& pool, AudioSource& audioOut) {
    for (const auto& clip : pool) {
        // Empty entries in the list are skipped. With two clips of the same name the earlier one
        // plays.
        if (clip && clip->Name() == soundName) {
            PlaySound(clip, audioOut);
            return;
        }
    }
    Log::Warning("No sound clip found with name " + soundName);
}

void SoundManager::PlaySound(const AssetRef<AudioClip>& clip, AudioSource& audioOut) {
    audioOut.SetClip(clip);
    if (audioOut.loop()) {
        audioOut.Play();
    } else {
        audioOut.PlayOneShot(clip);
    }
}

void SoundManager::PlaySoundShufle(AudioSource& audioOut) {
    // An empty list has no element to pick, so it must be turned away before the index is drawn.
    if (music.empty()) {
        Log::Warning("PlaySoundShufle: the music list is empty");
        return;
    }
    const auto& clip = music[static_cast<size_t>(Random::Range(0, static_cast<int>(music.size())))];
    audioOut.SetClip(clip);
    audioOut.Play();
}

void SoundManager::StopSound(AudioSource& audioOut) {
    audioOut.Stop();
}

// Expects a time above 0, which PauseMusic ensures, since it divides by it. From volume 0.8 over 2
// seconds, the volume after 0.5 seconds is (1 - 0.25) × 0.8 = 0.6; at 2 seconds the channel is
// paused and the volume stays at its last step. The reference is tested again after each yield, so
// the fade ends if the channel goes away meanwhile.
Routine SoundManager::FadeMusicOut(float time) {
    Ref<AudioSource> channel = musicAudio;
    if (!channel) co_return;
    const float startVolume = channel->volume();
    const float startTime = Time::realtimeSinceStartup();
    while (channel) {
        const float t = (Time::realtimeSinceStartup() - startTime) / time;
        if (t >= 1) {
            channel->Pause();
            co_return;
        }
        channel->SetVolume((1 - t) * startVolume);
        co_yield nullptr;
    }
}

}  // namespace crowdrun
