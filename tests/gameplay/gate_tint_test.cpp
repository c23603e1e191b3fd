/*
 * Checks two small scene components by running an engine for a few frames and reading the result
 * from the scene: the tint that gives a gate's panel a material to match its operation, and the
 * movement that swings an object about its starting place. Both take their setup from public
 * fields, which are filled in before the first frame.
 */
#include "gameplay/gate_tint.h"

#include <gtest/gtest.h>

#include "gameplay/m_calculation.h"
#include "gameplay/ping_pong_move.h"
#include "platform/engine/engine.h"

namespace crowdrun {
namespace {

// The name is what the test compares, so each material needs a different one.
std::shared_ptr<Material> MakeMaterial(const char* name) {
    auto m = std::make_shared<Material>();
    m->SetName(name);
    return m;
}

TEST(GateTint, PanelTakesTheColourOfWhatTheGateDoes) {
    struct Case {
        bool plus, minus, mul, div;
        const char* expected;
    };
    auto good = MakeMaterial("good"), bad = MakeMaterial("bad"), plain = MakeMaterial("plain");
    // Add and multiply count as good, subtract and divide as bad. With subtract and multiply both
    // set, bad wins; with no flag the panel keeps the material it had.
    for (const Case& c :
         {Case{true, false, false, false, "good"}, Case{false, true, false, false, "bad"},
          Case{false, false, true, false, "good"}, Case{false, false, false, true, "bad"},
          Case{false, true, true, false, "bad"}, Case{false, false, false, false, "plain"}}) {
        Engine engine;
        auto* gate = GameObject::Create("Gate");
        // The gate stays inactive while it is put together, so its components come alive with
        // their flags, panel and materials already in place.
        gate->SetActive(false);
        auto* calc = gate->AddComponent<M_Calculation>();
        calc->useManual = true;
        calc->plus_b = c.plus;
        calc->minus_b = c.minus;
        calc->multiplay_b = c.mul;
        calc->devide_b = c.div;
        auto* panel = GameObject::Create("Panel", &gate->transform())->AddComponent<MeshRenderer>();
        panel->SetSharedMaterials({AssetRef<Material>(plain)});
        auto* tint = gate->AddComponent<GateTint>();
        tint->panel = panel;
        tint->goodMaterial = AssetRef<Material>(good);
        tint->badMaterial = AssetRef<Material>(bad);
        gate->SetActive(true);
        engine.RunFrame(0.016f);
        ASSERT_FALSE(panel->sharedMaterials().empty());
        EXPECT_EQ(panel->sharedMaterials()[0]->Name(), c.expected)
            << c.plus << c.minus << c.mul << c.div;
    }
}

TEST(PingPongMove, SweepsAboutItsPlaceAndStandsStillWithoutAPeriod) {
    Engine engine;
    auto* wall = GameObject::Create("Wall");
    wall->transform().SetLocalPosition({3.5f, 0, 50});
    auto* move = wall->AddComponent<PingPongMove>();
    move->amplitude = {1.5f, 0, 0};
    move->period = 2.0f;
    // A frame of zero length lets the component take x = 3.5 as its centre before time has moved
    // on. The extremes are then 3.5 + 1.5 = 5.0 and 3.5 - 1.5 = 2.0.
    engine.RunFrame(0.0f);        // starts it where it stands
    engine.Advance(0.5f, 0.05f);  // a quarter of the round trip: furthest out
    EXPECT_NEAR(wall->transform().localPosition().x, 5.0f, 1e-3);
    engine.Advance(1.0f, 0.05f);  // three quarters: furthest the other way
    EXPECT_NEAR(wall->transform().localPosition().x, 2.0f, 1e-3);
    EXPECT_FLOAT_EQ(wall->transform().localPosition().z, 50);

    // A period of zero leaves no cycle to compute a position from, so the object must stay exactly
    // where the last frame put it.
    move->period = 0;
    Vec3 before = wall->transform().localPosition();
    engine.Advance(0.3f);
    EXPECT_EQ(wall->transform().localPosition(), before);
}

}  // namespace
}  // namespace crowdrun
