/*
 * Runs the burst, camera shake and floating label in a real engine and checks what a player would
 * see. Each test builds its pieces through the fixture, triggers one with Emit, Shake or Show,
 * steps the engine, and reads back counts, positions or colours. Timing matters throughout: checks
 * made before the lifetime or duration ends expect an active effect, and those after it expect
 * everything at rest. The burst test goes further and reads the built render frame, since batching
 * cannot be seen from the scene objects.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/render/render_system.h"
#include "tests/gameplay/effects/effects_fixture.h"

namespace crowdrun::gameplay_test {
namespace {

TEST_F(EffectsTest, ABurstReusesItsPoolAndDrawsAsOneBatchWhateverItsTints) {
    ParticleBurst* burst = MakeBurst("Burst", 8, 0.5f);
    engine.RunFrame(kFrame);
    ASSERT_EQ(burst->pooled(), 8);
    // Sleeping pieces are counted too, so this number must stay at 8 for the rest of the test; a
    // rise would mean a burst made new objects instead of reusing the pool.
    const int made = CountNamed("Spark(Clone)");
    EXPECT_EQ(made, 8);

    burst->Emit(Vec3{0, 1, 10}, 5, Color{1, 0, 0, 1});
    burst->colors = {Color{0, 1, 0, 1}, Color{0, 0, 1, 1}};
    burst->Emit(Vec3{0, 1, 10}, 20);  // more than the pool: the oldest are taken again
    EXPECT_EQ(burst->activeCount(), 8);
    engine.RunFrame(kFrame);

    const RenderFrame& frame = engine.System<RenderSystem>().BuildFrame();
    int sparkBatches = 0;
    std::set<std::tuple<float, float, float>> tints;
    for (const InstanceBatch& b : frame.batches) {
        if (b.material->Name() != "gp_spark_mat") continue;
        ++sparkBatches;
        EXPECT_EQ(b.itemCount, 8u);
        // A batch holds no items itself: it names a range in the frame's shared item list, from
        // firstItem for itemCount entries.
        for (uint32_t i = b.firstItem; i < b.firstItem + b.itemCount; ++i)
            tints.insert({frame.items[i].tint.r, frame.items[i].tint.g, frame.items[i].tint.b});
    }
    EXPECT_EQ(sparkBatches, 1);
    EXPECT_GE(tints.size(), 2u) << "the pieces keep their own colours in the one batch";
    EXPECT_FALSE(tints.count({1, 0, 0})) << "every red piece was taken again for the second burst";

    // All asleep after their life; nothing new was made for the bursts.
    engine.Advance(0.7f);
    // 0.7 s outlasts the 0.5 s lifetime given to MakeBurst.
    EXPECT_EQ(burst->activeCount(), 0);
    EXPECT_EQ(CountNamed("Spark(Clone)"), made);
}

TEST_F(EffectsTest, ABigPoolFillsAFewPiecesAFrameAndEffectsLeaveTheGamesRandomNumbersAlone) {
    ParticleBurst* burst = MakeBurst("Burst", 100);
    EXPECT_EQ(burst->pooled(), ParticleBurst::kWarmPerFrame) << "a quick level load";
    engine.Advance(0.2f);
    EXPECT_EQ(burst->pooled(), 100);

    Random::Seed(77);
    const float expected = Random::Value();
    // Seeding again rewinds the generator to just before `expected`. If Emit or the frames after
    // it drew even one number from the game's generator, the next Value would be a later one and
    // differ.
    Random::Seed(77);
    burst->Emit(Vec3{}, 40);
    engine.Advance(0.3f);
    EXPECT_EQ(Random::Value(), expected);
}

TEST_F(EffectsTest, TheShakeMovesOnlyXAndYAndPutsTheCameraBackExactly) {
    CrowdParts crowd = MakeCrowd();
    // The camera starts at x 0.25 while the offset says 0, so the rest position has to be read
    // after a frame has run and not assumed.
    CsmeraFollow* follow =
        MakeCamera(&crowd.root->transform(), Vec3{0.25f, 9, -12}, Vec3{0, 9, -12});
    CameraShake* shake = nullptr;
    {
        ConstructionScope scope(engine);
        shake = follow->gameObject().AddComponent<CameraShake>();
    }
    engine.RunFrame(kFrame);
    const Vec3 rest = follow->transform().position();
    shake->Shake(1);
    bool moved = false;
    for (int i = 0; i < 6; ++i) {
        // The target moves on by one unit a frame, so Z must come out as i - 12, for example -7 at
        // i = 5, while the shake is working on X and Y.
        crowd.root->transform().SetPosition(Vec3{0, 0, float(i)});
        engine.RunFrame(kFrame);
        const Vec3 p = follow->transform().position();
        moved = moved || p.x != rest.x || p.y != rest.y;
        EXPECT_FLOAT_EQ(p.z, float(i) - 12) << "the follow still sets Z";
        EXPECT_LE(std::abs(p.x - rest.x), shake->amplitude + 1e-4f);
    }
    EXPECT_TRUE(moved);
    engine.Advance(shake->duration + 0.1f);
    EXPECT_FALSE(shake->shaking());
    // An exact comparison on purpose: a tolerance would let a small leftover pass, and leftovers
    // add up over many shakes.
    EXPECT_EQ(follow->transform().position().x, rest.x);
    EXPECT_EQ(follow->transform().position().y, rest.y);
}

TEST_F(EffectsTest, TheShakeSwingsSlowlyEnoughToBeSeenAtSixtyFrames) {
    CrowdParts crowd = MakeCrowd();
    CsmeraFollow* follow = MakeCamera(&crowd.root->transform(), Vec3{0, 9, -12}, Vec3{0, 9, -12});
    CameraShake* shake = nullptr;
    {
        ConstructionScope scope(engine);
        shake = follow->gameObject().AddComponent<CameraShake>();
    }
    engine.RunFrame(kFrame);
    const float restX = follow->transform().position().x;
    shake->Shake(1);
    // A side change is an offset whose sign differs from the one a frame earlier. The first frame
    // is skipped because `last` holds no measured offset yet.
    int frames = 0, sideChanges = 0;
    float last = 0;
    // The limit of 120 frames ends the loop even if the shake never stops.
    while (frames < 120) {
        engine.RunFrame(kFrame);
        // Leaves before sampling, so the camera's return to rest is not counted as a swing.
        if (!shake->shaking()) break;
        const float offset = follow->transform().position().x - restX;
        if (frames > 0 && (offset > 0) != (last > 0)) ++sideChanges;
        last = offset;
        ++frames;
    }
    ASSERT_GT(frames, 10);
    // With the next check this brackets the swing: a shake of 12 frames may have from 3 to 6 side
    // changes.
    EXPECT_GT(sideChanges, 2) << "a shake swings, it does not only lean";
    // A swing too fast for the frame rate flips sides on nearly every frame.
    EXPECT_LE(sideChanges * 2, frames) << sideChanges << " side changes in " << frames << " frames";
}

TEST_F(EffectsTest, ALabelFollowsTheCrowdRisesAndFadesAway) {
    FloatingLabel* labels = MakeLabels(2);
    CrowdParts crowd = MakeCrowd();
    engine.RunFrame(kFrame);
    labels->Show(&crowd.root->transform(), "+12", Color{0, 1, 0, 1});
    ASSERT_TRUE(labels->newest());
    EXPECT_EQ(labels->newest()->text(), "+12");
    // The height right after Show is the base for the rise; the crowd itself stays at y 0, so any
    // gain comes from the label.
    const float y0 = labels->newest()->transform().position().y;
    crowd.root->transform().SetPosition(Vec3{1, 0, 8});
    engine.Advance(0.5f);
    const Vec3 p = labels->newest()->transform().position();
    EXPECT_FLOAT_EQ(p.z, 8) << "over the crowd where it is now";
    EXPECT_GT(p.y, y0);
    engine.Advance(0.5f);
    EXPECT_LT(labels->newest()->color().a, 0.5f);
    // By now 1.3 s have passed since Show: the label was under half opacity at 1.0 s and must have
    // left the active count here.
    engine.Advance(0.3f);
    EXPECT_EQ(labels->activeCount(), 0);
}

}  // namespace
}  // namespace crowdrun::gameplay_test
