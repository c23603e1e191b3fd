/*
 * Gives the effect tests ready-made bursts and labels, and a listener that stores each run report
 * for later checks. The listener signs up with RunFeedback when constructed and leaves when
 * destroyed, so its scope decides which reports it hears. The fixture registers the spark material
 * and both templates in SetUp, and the builders then hand the template roots to the components
 * they create.
 */
#pragma once
// The gameplay fixture plus the effect pieces built in code: a spark and a label template,
// and a recording listener of what the run reports.
#include <optional>
#include <string>
#include <vector>

#include "gameplay/effects/camera_shake.h"
#include "gameplay/effects/feedback_director.h"
#include "gameplay/effects/finale_stair.h"
#include "gameplay/effects/floating_label.h"
#include "gameplay/effects/particle_burst.h"
#include "gameplay/effects/run_feedback.h"
#include "tests/gameplay/gameplay_fixture.h"

namespace crowdrun::gameplay_test {

struct RecordingFeedback : IRunFeedbackListener {
    RecordingFeedback() { RunFeedback::Add(this); }
    ~RecordingFeedback() override { RunFeedback::Remove(this); }
    // The label is copied into a string of its own, while `crowd` stays a bare pointer: compare it
    // only while that crowd exists.
    struct Gate {
        Vec3 at;
        const Transform* crowd;
        M_Calculation::Effect effect;
        std::string label;
        int before, after;
    };
    void OnGatePassed(const GatePass& p) override {
        gates.push_back(
            {p.gatePosition, p.crowd, p.effect, std::string(p.label), p.before, p.after});
    }
    void OnObstacleHit(Vec3 where) override { hits.push_back(where); }
    void OnRunnerKnockedOut(Vec3 where, std::optional<Color> tint) override {
        // `knockouts` and `tints` grow together, so the same index in both describes one runner.
        // An empty tint is kept as such, which lets a test tell a report without a colour from one
        // with a colour.
        knockouts.push_back(where);
        tints.push_back(tint);
    }
    void OnRunnerFinished(Vec3, int arrival) override { arrivals.push_back(arrival); }
    void OnLevelWon() override { ++wins; }
    void OnLevelLost() override { ++losses; }

    std::vector<Gate> gates;
    std::vector<Vec3> hits, knockouts;
    std::vector<std::optional<Color>> tints;
    std::vector<int> arrivals;
    int wins = 0, losses = 0;
};

class EffectsTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        // The spark template names this material by its key, so it is registered first.
        AssetRegistry::Add(Material::kAssetKind, "gp_spark_mat",
                           std::make_shared<Material>(Color::White(), MaterialShader::Unlit));
        sparkPrefab = MakePrefab("gp_spark", R"({"name": "Spark", "components": [
            {"type": "MeshFilter", "fields": {"mesh": "box"}},
            {"type": "MeshRenderer", "fields": {"materials": ["gp_spark_mat"]}}]})");
        labelPrefab = MakePrefab("gp_label", R"({"name": "Label", "components": [
            {"type": "TextMesh"}]})");
    }

    // Only the template, pool size and lifetime are set here; a test that needs colours sets them
    // on the returned burst.
    ParticleBurst* MakeBurst(const std::string& name, int pool, float lifetime = 0.5f) {
        ConstructionScope scope(engine);
        auto* b = GameObject::Create(name)->AddComponent<ParticleBurst>();
        b->particle = sparkPrefab->Root();
        b->poolSize = pool;
        b->lifetime = lifetime;
        return b;
    }

    FloatingLabel* MakeLabels(int pool) {
        ConstructionScope scope(engine);
        auto* l = GameObject::Create("Labels")->AddComponent<FloatingLabel>();
        l->label = labelPrefab->Root();
        l->poolSize = pool;
        return l;
    }

    // Compares the full name, so pooled copies are found as "Spark(Clone)" and the template's own
    // "Spark" is not. Passing true brings inactive objects into the walk, which pool counts depend
    // on.
    int CountNamed(const std::string& name) {
        int n = 0;
        engine.ForEachObject([&](GameObject& o) { n += o.name() == name; }, true);
        return n;
    }

    std::shared_ptr<Prefab> sparkPrefab, labelPrefab;
};

}  // namespace crowdrun::gameplay_test
