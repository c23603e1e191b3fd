/*
 * Drives one AudioSource through engine frames and compares its own state with what the silent
 * backend recorded: the event list, the live voices with their position and volume, and the
 * seconds heard of a clip. The fixture loads the music and coin clips, adds the source to a game
 * object and clears the event list, so a test can count events from zero. Calls on the source are
 * expected in the backend at once, while playback moves on as the engine is run. The source and
 * backend pointers do not own what they point to.
 */
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_components.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/clip_synth.h"
#include "platform/log/log.h"
#include "platform/scene/component_registry.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

using Kind = AudioEvent::Kind;
constexpr float kFrame = 1.0f / 60.0f;

class AudioSourceTest : public EngineTest {
protected:
    void SetUp() override {
        RegisterAudioComponents();
        music = AssetRef<AudioClip>::Load(kMainBgClipName);
        coin = AssetRef<AudioClip>::Load(kCoinSoundClipName);
        ASSERT_TRUE(music && coin);
        source = GameObject::Create("speaker")->AddComponent<AudioSource>();
        // The cast gives null if the engine runs on some other backend; the assertion then ends
        // the set-up, and the test body is not run with a null pointer.
        null = dynamic_cast<NullAudioBackend*>(&engine.System<AudioSystem>().backend());
        ASSERT_NE(null, nullptr);
        null->ClearEvents();
    }

    // Event kinds in the order they were logged. Comparing the whole list catches an extra event
    // as well as a missing one.
    std::vector<Kind> Kinds() const {
        std::vector<Kind> out;
        for (const auto& e : null->Events()) out.push_back(e.kind);
        return out;
    }
    // The backend must agree with the source about where the main voice is.
    void ExpectBackendAt(double seconds) {
        auto voices = null->Voices();
        // Exactly one voice is demanded, so this helper fits only while the clip is playing or
        // paused and no one-shot is alive. A failed assertion leaves the helper, not the test that
        // called it.
        ASSERT_EQ(voices.size(), 1u);
        EXPECT_NEAR(voices[0].position, seconds, 1e-4);
        EXPECT_NEAR(source->time(), seconds, 1e-4);
    }

    AssetRef<AudioClip> music;
    AssetRef<AudioClip> coin;
    AudioSource* source = nullptr;
    NullAudioBackend* null = nullptr;
};

TEST_F(AudioSourceTest, NothingSoundsUntilAsked) {
    source->SetClip(music);
    engine.RunFrames(30);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(null->Voices().empty());

    auto* eager = GameObject::Create("eager");
    // Switched off first, so that the clip and the flag are already in place when activation
    // brings the source to life.
    eager->SetActive(false);
    auto* auto_ = eager->AddComponent<AudioSource>();
    auto_->SetClip(coin);
    auto_->SetPlayOnAwake(true);
    eager->SetActive(true);
    EXPECT_TRUE(auto_->isPlaying()) << "playOnAwake starts the clip when the source comes alive";
}

TEST_F(AudioSourceTest, PlayAdvancesOnUnscaledTimeAndLogsWhatIsHeard) {
    source->SetClip(music);
    source->SetVolume(0.5f);
    source->Play();
    ASSERT_EQ(null->Events().size(), 1u);
    const AudioEvent& play = null->Events()[0];
    EXPECT_EQ(play.kind, Kind::Play);
    EXPECT_EQ(play.clip, "MainBg");
    EXPECT_FLOAT_EQ(play.volume, 0.5f);
    EXPECT_TRUE(source->isPlaying());

    Time::SetTimeScale(0);  // a paused game still has its music
    // Sixty frames of 1/60 s make one second, which both the position and the heard time must show
    // although scaled time stands still.
    engine.RunFrames(60, kFrame);
    ExpectBackendAt(60 * double(kFrame));
    EXPECT_NEAR(null->HeardSeconds("MainBg"), 1.0, 1e-4);
}

TEST_F(AudioSourceTest, NonLoopingClipStopsAtItsEndAndLoopingOneWraps) {
    source->SetClip(coin);
    source->Play();
    // The coin clip is shorter than half a second, so this runs past its end: the voice logs End
    // and the source's time goes back to 0.
    engine.Advance(0.5f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::End}));
    EXPECT_NEAR(null->HeardSeconds("coinSound"), coin->length(), 1e-4);

    null->ClearEvents();
    source->SetClip(music);
    source->SetLoop(true);
    source->Play();
    // Runs one second past the end of the music, so the position has wrapped once and stands at
    // 1.0.
    engine.Advance(float(music->length()) + 1.0f, 0.05f);
    EXPECT_TRUE(source->isPlaying());
    ExpectBackendAt(1.0);
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play})) << "the backend loops the voice itself";
}

TEST_F(AudioSourceTest, LoopSwitchedWhilePlayingTakesEffectAtTheEnd) {
    source->SetClip(coin);
    source->Play();
    // Set after Play, so the change has to reach a voice that was started without looping.
    source->SetLoop(true);
    engine.Advance(0.4f, 0.05f);
    EXPECT_TRUE(source->isPlaying());
    // After one wrap the position is the time run minus one length. This holds for a length above
    // 0.2 and up to 0.4 s; a shorter clip would have wrapped again.
    ExpectBackendAt(0.4 - coin->length());

    source->SetLoop(false);
    // The voice goes on from 0.4 minus the length, so 0.3 s more carries it past the end if the
    // clip is no longer than 0.35 s.
    engine.Advance(0.3f, 0.05f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(null->Voices().empty());
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndPlayResumes) {
    source->SetClip(music);
    source->Play();
    engine.Advance(1.0f, 0.05f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    // The paused voice stays in the backend, which is why the check below still finds one, at the
    // same position.
    engine.Advance(1.0f, 0.05f);
    ExpectBackendAt(1.0);

    source->UnPause();
    engine.Advance(0.5f, 0.05f);
    ExpectBackendAt(1.5);

    source->Pause();
    source->Play();  // resumes rather than restarts
    EXPECT_TRUE(source->isPlaying());
    ExpectBackendAt(1.5);
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Pause, Kind::Resume, Kind::Pause,
                                          Kind::Resume}));

    source->Play();  // while playing: from the start
    ExpectBackendAt(0.0);
}

TEST_F(AudioSourceTest, StopRewindsAndSetTimeChoosesWherePlayStarts) {
    source->SetClip(music);
    source->Play();
    engine.Advance(2.0f, 0.05f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    EXPECT_TRUE(null->Voices().empty());

    // A seek with no voice alive is remembered by the source and becomes the start position of the
    // next Play.
    source->SetTime(3.0f);
    source->Play();
    EXPECT_DOUBLE_EQ(null->Events().back().position, 3.0);
    engine.Advance(1.0f, 0.05f);
    ExpectBackendAt(4.0);

    source->SetTime(10.0f);  // a seek while playing
    ExpectBackendAt(10.0);
    // Times outside the clip are brought back into it: a negative one becomes 0, and a huge one
    // ends up before the end of the clip.
    source->SetTime(-5.0f);
    ExpectBackendAt(0.0);
    source->SetTime(1e6f);
    EXPECT_LT(source->time(), music->length());
}

TEST_F(AudioSourceTest, OneShotsOverlapNeverLoopAndEndOnTheirOwn) {
    source->SetClip(music);
    source->SetLoop(true);
    source->SetVolume(0.8f);
    source->Play();
    source->PlayOneShot(coin, 0.5f);
    source->PlayOneShot(coin);
    EXPECT_EQ(source->oneShotCount(), 2u);
    auto plays = null->EventsOf(Kind::Play);
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[1].clip, "coinSound");
    // A one-shot's volume is its scale times the source's volume: 0.5 * 0.8 = 0.4. Without a scale
    // it is the full 0.8.
    EXPECT_FLOAT_EQ(plays[1].volume, 0.4f);
    EXPECT_FLOAT_EQ(plays[2].volume, 0.8f);
    // The source itself loops, and its one-shots must not take that over, or they would never end.
    EXPECT_FALSE(plays[1].loop);

    // Longer than the coin clip, so both one-shots log an End; the looping music adds none.
    engine.Advance(0.5f, 0.05f);
    EXPECT_EQ(source->oneShotCount(), 0u);
    EXPECT_EQ(null->EventsOf(Kind::End).size(), 2u);
    EXPECT_TRUE(source->isPlaying()) << "the clip plays on under them";
    EXPECT_NEAR(source->time(), 0.5, 1e-4);

    source->PlayOneShot(coin);
    // Stop ends the one-shots along with the clip, so no voice is left.
    source->Stop();
    EXPECT_EQ(source->oneShotCount(), 0u);
    EXPECT_TRUE(null->Voices().empty());
}

TEST_F(AudioSourceTest, AOneShotAloneKeepsTheSourceBusyAndCanBePausedAndResumed) {
    // The music channel of a sound manager may carry its tune as a one-shot.
    source->SetClip(music);
    // A clip is set but Play has not been called, so the one-shot is the only voice there is.
    source->PlayOneShot(music);
    engine.Advance(1.0f, 0.05f);
    source->Pause();
    // A voice that went on moving during the pause would stand at 2.0 in the check below instead
    // of 1.0.
    engine.Advance(1.0f, 0.05f);
    source->SetVolume(1.0f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    auto voices = null->Voices();
    ASSERT_EQ(voices.size(), 1u)
        << "Play resumed the one-shot instead of starting the clip over it";
    EXPECT_NEAR(voices[0].position, 1.0, 1e-4);
}

TEST_F(AudioSourceTest, GlobalPauseFreezesEveryPositionAndSilencesEverything) {
    source->SetClip(music);
    source->Play();
    engine.Advance(1.0f, 0.05f);
    AudioListener::pause = true;
    source->PlayOneShot(coin);  // started while paused: held too
    engine.Advance(2.0f, 0.05f);
    EXPECT_TRUE(null->allPaused());
    EXPECT_TRUE(source->isPlaying()) << "the global pause does not stop sources";
    EXPECT_NEAR(source->time(), 1.0, 1e-4);
    EXPECT_EQ(source->oneShotCount(), 1u);
    EXPECT_NEAR(null->HeardSeconds("MainBg"), 1.0, 1e-4);
    // Compared with exactly 0: a one-shot begun under the global pause must not sound for even one
    // frame.
    EXPECT_EQ(null->HeardSeconds("coinSound"), 0.0);

    AudioListener::pause = false;
    // The music goes on from 1.0 to 1.5, and the held coin now plays its whole length, with
    // nothing lost to the two paused seconds.
    engine.Advance(0.5f, 0.05f);
    EXPECT_FALSE(null->allPaused());
    EXPECT_NEAR(source->time(), 1.5, 1e-4);
    EXPECT_EQ(source->oneShotCount(), 0u);
    EXPECT_NEAR(null->HeardSeconds("coinSound"), coin->length(), 1e-4);
}

TEST_F(AudioSourceTest, ABackgroundedApplicationFallsSilentAndResumesWhereItWas) {
    source->SetClip(music);
    source->Play();
    engine.Advance(1.0f, 0.05f);
    // AudioListener::pause is not touched here; pausing the application has to silence the backend
    // by itself.
    engine.SetApplicationPaused(true);
    engine.Advance(2.0f, 0.05f);
    EXPECT_TRUE(null->allPaused());
    EXPECT_NEAR(source->time(), 1.0, 1e-4);
    engine.SetApplicationPaused(false);
    engine.Advance(0.5f, 0.05f);
    EXPECT_FALSE(null->allPaused());
    EXPECT_NEAR(source->time(), 1.5, 1e-4);
}

TEST_F(AudioSourceTest, VolumeMuteAndMasterVolumeReachTheBackend) {
    source->SetClip(music);
    source->Play();
    // Volumes above 1 are clamped, not passed on as extra gain.
    source->SetVolume(2.0f);
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    source->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(null->Voices()[0].volume, 0.25f);
    // Muting sends volume 0 to the backend but keeps the source's own 0.25, which comes back on
    // unmuting. The voice stays alive meanwhile.
    source->SetMute(true);
    EXPECT_FLOAT_EQ(null->Voices()[0].volume, 0.0f);
    engine.Advance(1.0f, 0.05f);
    EXPECT_EQ(null->HeardSeconds("MainBg"), 0.0) << "a muted source is not heard";
    source->SetMute(false);
    EXPECT_FLOAT_EQ(null->Voices()[0].volume, 0.25f);

    AudioListener::volume = 0.5f;
    // The master volume is checked after a frame has run, unlike the source's own volume, which
    // the checks above expect at once.
    engine.RunFrame(kFrame);
    EXPECT_FLOAT_EQ(null->masterVolume(), 0.5f);
    AudioListener::volume = 0.0f;
    // Heard seconds add up over the test, so the total so far is kept and must not grow while the
    // master volume is 0.
    const double before = null->HeardSeconds("MainBg");
    engine.Advance(1.0f, 0.05f);
    EXPECT_EQ(null->HeardSeconds("MainBg"), before);
}

TEST_F(AudioSourceTest, PitchScalesHowFastThePositionMoves) {
    source->SetClip(music);
    source->SetPitch(2.0f);
    source->Play();
    // At pitch 2 one second of engine time covers two seconds of the clip.
    engine.Advance(1.0f, 0.05f);
    ExpectBackendAt(2.0);
    // A negative pitch is raised to the minimum of 0.05, so a playing clip still moves forward.
    source->SetPitch(-1.0f);
    EXPECT_FLOAT_EQ(source->pitch(), 0.05f);
}

TEST_F(AudioSourceTest, DisablingOrChangingTheClipStopsIt) {
    source->SetClip(music);
    source->Play();
    // Changing the clip ends the old voice and starts nothing; the new clip needs its own Play.
    source->SetClip(coin);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(null->Voices().empty());

    source->Play();
    // Deactivation ends the voice and also takes the source off the audio system's list, so the
    // count drops to 0.
    source->gameObject().SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(null->Voices().empty());
    EXPECT_EQ(engine.System<AudioSystem>().sourceCount(), 0u);

    // This local sink hides the fixture's log of the same name, so the search covers only lines
    // written from here on.
    CapturingLogSink log;
    source->Play();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "disabled or inactive"));
    EXPECT_TRUE(null->Voices().empty());
}

TEST_F(AudioSourceTest, PlayWithoutAClipWarnsAndPlaysNothing) {
    source->Play();
    // A default AssetRef refers to no clip, so this warns and starts no voice, as Play does.
    source->PlayOneShot(AssetRef<AudioClip>());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Play with no clip"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "PlayOneShot with no clip"));
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(null->Events().empty());
}

TEST_F(AudioSourceTest, ANewBackendTakesOverPlayingVoicesWhereTheyAre) {
    source->SetClip(music);
    source->SetLoop(true);
    source->Play();
    engine.Advance(2.0f, 0.05f);
    auto next = std::make_unique<NullAudioBackend>();
    // The raw pointer is taken before the move, because next is empty once the system owns the
    // backend. From here on the test reads fresh, as null still points to the former one.
    NullAudioBackend* fresh = next.get();
    ASSERT_TRUE(engine.System<AudioSystem>().SetBackend(std::move(next)));
    // The new backend never received a Play from the test; the voice, its position and its loop
    // flag were carried over by the system.
    ASSERT_EQ(fresh->Voices().size(), 1u);
    EXPECT_NEAR(fresh->Voices()[0].position, 2.0, 1e-4);
    EXPECT_TRUE(fresh->Voices()[0].loop);

    CapturingLogSink log;
    // These arguments make the new backend fail to open. SetBackend then returns false and the
    // working backend stays, so a failed swap does not cost the game its sound.
    EXPECT_FALSE(
        engine.System<AudioSystem>().SetBackend(std::make_unique<NullAudioBackend>(), 0, 2));
    EXPECT_EQ(&engine.System<AudioSystem>().backend(), fresh);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot open"));
}

TEST_F(AudioSourceTest, SceneFieldsAreCopiedByInstantiate) {
    source->SetClip(music);
    source->SetVolume(0.3f);
    source->SetLoop(true);
    source->SetPlayOnAwake(true);
    source->SetMute(true);
    GameObject* copy = Instantiate(source->gameObject());
    auto* c = copy->GetComponent<AudioSource>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->clip().Get(), music.Get());
    EXPECT_FLOAT_EQ(c->volume(), 0.3f);
    EXPECT_TRUE(c->loop());
    EXPECT_TRUE(c->mute());
    // The original was never played; the copy sounds because playOnAwake was copied with the clip.
    EXPECT_TRUE(c->isPlaying());
    EXPECT_TRUE(ComponentRegistry::Has("AudioSource"));
    EXPECT_TRUE(ComponentRegistry::Has("AudioListener"));
}

}  // namespace
}  // namespace crowdrun
