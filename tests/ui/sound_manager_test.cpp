/*
 * Drives SoundManager through its static calls and reads the outcome from the two AudioSource
 * channels of the live instance, one for effects and one for music. Tests that need known clips
 * build a manager with Make from generated tones, while those about the start scene load the
 * shell_sound_manager prefab. Playback and fades are moved on by advancing the engine a stated
 * number of seconds, so positions and volumes can be worked out beforehand. Refused calls are
 * recognised by the lines they leave in the fixture's log.
 */
#include "ui/sound_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/scene/scene_file.h"
#include "tests/ui/ui_shell_fixture.h"

namespace crowdrun {
namespace {

// The samples hold one flat level, since tests tell clips apart by name or pointer and not by
// sound. The sample count sets the length: Tone("Song", 4) holds 8000 * 4 = 32000 mono samples at
// 8000 per second.
AssetRef<AudioClip> Tone(const std::string& name, float seconds = 1.0f) {
    auto clip =
        std::make_shared<AudioClip>(8000, 1, std::vector<float>(size_t(8000 * seconds), 0.1f));
    clip->SetName(name);
    return AssetRef<AudioClip>(clip);
}

class SoundManagerTest : public UiShellTest {
protected:
    // Called while another manager lives, this still returns the component it just made, which is
    // then not the one Instance() serves. The component belongs to its GameObject, so callers must
    // not delete the pointer.
    SoundManager* Make(std::vector<AssetRef<AudioClip>> music,
                       std::vector<AssetRef<AudioClip>> sfx) {
        // Fields are scene data: set before the manager comes to life, as a scene load does.
        GameObject* go = nullptr;
        {
            // The inner block closes this scope before the component is fetched below, so the
            // caller gets a manager that came to life with both lists already filled.
            ConstructionScope scope(engine);
            go = GameObject::Create("SoundManager");
            auto* m = go->AddComponent<SoundManager>();
            m->music = std::move(music);
            m->sfx = std::move(sfx);
        }
        return go->GetComponent<SoundManager>();
    }
};

TEST_F(SoundManagerTest, TheStartScenePrefabPlaysTheLoopingTrackAndIsKept) {
    GameObject* go = Place("shell_sound_manager");
    SoundManager* m = go->GetComponent<SoundManager>();
    ASSERT_EQ(SoundManager::Instance(), m);
    // Being in the persistent scene is what carries the object through later scene loads.
    EXPECT_EQ(go->scene(), &engine.persistentScene());
    auto sources = go->GetComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0], m->sfxChannel()) << "effects first, then music";
    EXPECT_EQ(sources[1], m->musicChannel());
    EXPECT_TRUE(m->musicChannel()->loop());
    EXPECT_FALSE(m->sfxChannel()->playOnAwake());
    EXPECT_EQ(m->musicChannel()->clip().Name(), "MainBg");
    // The track is 15 s long; background music goes on past its end.
    engine.Advance(20.0f, 0.1f);
    // The advance goes 5 s beyond the 15 s track, so a channel that did not loop would have
    // stopped by now.
    EXPECT_TRUE(m->musicChannel()->isPlaying());

    // No frame runs between the two calls, so a count of 2 shows that the second effect joins the
    // first instead of replacing it.
    SoundManager::PlaySfx("coinSound");
    SoundManager::PlaySfx("coinSound");
    EXPECT_EQ(m->sfxChannel()->oneShotCount(), 2u) << "effects overlap";
    EXPECT_TRUE(m->musicChannel()->isPlaying());
}

TEST_F(SoundManagerTest, NamesAreLookedUpExactlyAndTheFirstOfTwoNamesakesPlays) {
    AssetRef<AudioClip> first = Tone("Dup"), second = Tone("Dup"), other = Tone("dup");
    // "dup" stands first in the list, so a lookup that ignored case would pick it. The two "Dup"
    // clips share a name, which is why the checks below compare pointers.
    SoundManager* m = Make({}, {other, first, second});
    SoundManager::PlaySfx("Dup");
    EXPECT_EQ(m->sfxChannel()->clip().Get(), first.Get());
    SoundManager::PlaySfx("DUP");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "No sound clip found with name DUP"));
    // A failed lookup leaves the channel's clip as the last successful call set it.
    EXPECT_EQ(m->sfxChannel()->clip().Get(), first.Get());
}

TEST_F(SoundManagerTest, AMissingTrackStillRewindsAndRestoresTheVolumeButStartsNothing) {
    AssetRef<AudioClip> song = Tone("Song", 4);
    SoundManager* m = Make({song}, {});
    SoundManager::PlayMusic("Song");
    engine.Advance(1.5f, 0.1f);
    // Position 1.5 s, volume 0.3 and the paused state all differ from what is expected after the
    // failed call, so each check below proves a change or a deliberate lack of one.
    m->musicChannel()->SetVolume(0.3f);
    m->musicChannel()->Pause();
    SoundManager::PlayMusic("Nope");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "No sound clip found with name Nope"));
    EXPECT_FLOAT_EQ(m->musicChannel()->volume(), 1);
    EXPECT_NEAR(m->musicChannel()->time(), 0, 1e-6);
    // The old song stays on the channel, rewound but silent, because only the lookup of the new
    // one failed.
    EXPECT_EQ(m->musicChannel()->clip().Get(), song.Get());
    EXPECT_FALSE(m->musicChannel()->isPlaying());
}

TEST_F(SoundManagerTest, PauseAtOnceOrFadeOutOverRealTimeThenUnpause) {
    SoundManager* m = Make({Tone("Song", 30)}, {});
    AudioSource* music = m->musicChannel();
    // Zero and negative fades both pause within the call itself, with no frame needed. Each round
    // starts the song again, so the second does not depend on how the first ended.
    for (float fade : {0.0f, -1.0f}) {
        SoundManager::PlayMusic("Song");
        SoundManager::PauseMusic(fade);
        EXPECT_TRUE(music->isPaused()) << fade;
        SoundManager::UnpauseMusic();
        EXPECT_TRUE(music->isPlaying());
    }

    music->SetVolume(0.8f);
    Time::SetTimeScale(0);  // a paused game: the fade runs on real time all the same
    SoundManager::PauseMusic(2.0f);
    engine.Advance(1.0f, 0.05f);
    // Halfway through the 2 s fade the volume is 0.8 * (1 - 1/2) = 0.4. One 0.05 s step changes it
    // by 0.8 * 0.05 / 2 = 0.02, so the tolerance of 0.03 allows for a fade that is one frame early
    // or late.
    EXPECT_NEAR(music->volume(), 0.4f, 0.03f);
    EXPECT_FALSE(music->isPaused());
    // This brings the total to 2.1 s, just past the end of the fade, where the pause itself takes
    // place.
    engine.Advance(1.1f, 0.05f);
    EXPECT_TRUE(music->isPaused());
    EXPECT_LT(music->volume(), 0.05f) << "the last faded volume stays";
    // The time scale is static state, so it is put back before the rest of the test runs.
    Time::SetTimeScale(1);

    SoundManager::UnpauseMusic();
    // Unpausing goes to full volume, not back to the 0.8 that was set before the fade.
    EXPECT_FLOAT_EQ(music->volume(), 1);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(SoundManagerTest, WithoutAManagerEveryCallLogsAndReturns) {
    SoundManager::PlayMusic("MainBg");
    SoundManager::PlaySfx("coinSound");
    SoundManager::PlaySfx(Tone("x"));
    SoundManager::StopSfx();
    SoundManager::StopMusic();
    SoundManager::PauseMusic(1);
    SoundManager::UnpauseMusic();
    auto lines = log.Lines();
    // Seven calls leave exactly one line each. The count is asserted first because the lines are
    // then read by index.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].text, "Attempt to play a sound with no SoundManager in the scene");
    // The trailing space is part of the expected text and is the one difference from the PlayMusic
    // line.
    EXPECT_EQ(lines[1].text, "Attempt to play a sound with no SoundManager in the scene ");
    for (const auto& l : lines) EXPECT_EQ(l.level, LogLevel::Warning);
}

TEST_F(SoundManagerTest, ASecondManagerFromAReloadedStartSceneStaysInertAndTheFirstPlaysOn) {
    // Entry 0 builds its scene from JSON holding only the sound manager prefab, so each load of it
    // creates another manager.
    SceneManager::SetBuildList({{"Start", "", [](Scene&, std::string& error) {
                                     return BuildSceneFromJson(
                                         R"({"objects": [{"prefab": "shell_sound_manager"}]})",
                                         "start", error);
                                 }}});
    ASSERT_TRUE(engine.LoadSceneNow(0));
    SoundManager* first = SoundManager::Instance();
    ASSERT_NE(first, nullptr);
    SceneManager::LoadScene(0);
    // The second load is only requested above, and its effects are checked after this frame has
    // run.
    engine.RunFrame(0.02f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "More than one SoundManager found in the scene"));
    EXPECT_EQ(SoundManager::Instance(), first);
    EXPECT_TRUE(first->musicChannel()->isPlaying());
    auto managers = engine.FindObjectsOfType<SoundManager>();
    ASSERT_EQ(managers.size(), 2u);
    for (SoundManager* m : managers)
        if (m != first) {
            // The first manager's object carries two audio sources, while the duplicate's carries
            // none, so it has no channel to play over the first.
            EXPECT_TRUE(m->gameObject().GetComponents<AudioSource>().empty());
        }
}

TEST_F(SoundManagerTest, StopsAndShuffleWorkOnTheirChannels) {
    SoundManager* m = Make({Tone("A", 5), Tone("B", 5)}, {Tone("Ding")});
    SoundManager::PlayMusic("A");
    SoundManager::PlaySfx("Ding");
    SoundManager::StopSfx();
    EXPECT_FALSE(m->sfxChannel()->isPlaying());
    EXPECT_TRUE(m->musicChannel()->isPlaying());
    SoundManager::StopMusic();
    EXPECT_FALSE(m->musicChannel()->isPlaying());
    // The shuffle is called on the manager object and plays on the source passed in, choosing from
    // the manager's own music list. The choice may be either track, so the check below accepts
    // both.
    m->PlaySoundShufle(*m->musicChannel());
    EXPECT_TRUE(m->musicChannel()->isPlaying());
    const std::string picked = m->musicChannel()->clip().Name();
    EXPECT_TRUE(picked == "A" || picked == "B");

    // With no music at all a shuffle is refused with a line, not an out-of-range pick.
    SoundManager* empty = Make({}, {});
    // The earlier manager still exists, but this call uses the empty list of the object it is made
    // on. The channel is borrowed from the first manager.
    empty->PlaySoundShufle(*m->musicChannel());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "PlaySoundShufle"));
}

}  // namespace
}  // namespace crowdrun
