/*
 * Checks how a scene of renderers becomes a draw list and how that list reaches a backend.
 * BuildFrame gathers the renderers that can be drawn, groups their items by look into batches and
 * adds camera, lights and screen size; a batch refers to its items by first index and count. Most
 * tests build a scene and inspect that frame directly. The backend tests call RunFrame instead,
 * which advances the run cycles and passes the frame to the installed backend.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/render/render_components.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

// Holds one runner mesh and seven separate skin materials. With the mesh fixed, the number of
// skins in use decides the number of batches.
class RenderScene : public EngineTest {
protected:
    void SetUp() override {
        RegisterRenderComponents();
        runner = AssetRef<Mesh>::Load("runner");
        for (int i = 0; i < 7; ++i) {
            auto m = std::make_shared<Material>(Color{i / 7.0f, 0.5f, 0.5f, 1});
            m->SetName("skin" + std::to_string(i));
            skins.emplace_back(m);
        }
        render = &engine.System<RenderSystem>();
    }

    // A crowd root with `n` runners under it, skins handed out in turn.
    GameObject* Crowd(int n) {
        // Runners stand in rows of ten, one unit apart: runner 23 is at (3, 0, 2) and, since 23 %
        // 7 is 2, wears skin 2.
        auto* root = GameObject::Create("crowd");
        for (int i = 0; i < n; ++i) {
            auto* man = GameObject::Create("man", &root->transform());
            man->transform().SetLocalPosition(
                {static_cast<float>(i % 10), 0, static_cast<float>(i / 10)});
            auto* r = man->AddComponent<SkinnedMeshRenderer>();
            r->mesh = runner;
            r->SetMaterials({skins[i % skins.size()]});
        }
        return root;
    }

    // Counts items through the batches, so a match with items.size() shows that the batches
    // account for the full list.
    static size_t Items(const RenderFrame& f) {
        size_t n = 0;
        for (const auto& b : f.batches) n += b.itemCount;
        return n;
    }

    RenderSystem* render = nullptr;
    AssetRef<Mesh> runner;
    std::vector<AssetRef<Material>> skins;
};

TEST_F(RenderScene, BatchCountDoesNotGrowWithTheCrowd) {
    auto* small = Crowd(10);
    const RenderFrame& f10 = render->BuildFrame();
    // The count is stored by value, so the later comparison does not depend on what the second
    // BuildFrame does with the frame behind f10.
    const size_t batches10 = f10.batches.size();
    // Ten runners use each of the seven skins at least once, hence seven batches.
    EXPECT_EQ(batches10, 7u);
    EXPECT_EQ(f10.items.size(), 10u);
    EXPECT_EQ(Items(f10), 10u);
    // The first crowd has to be gone before the next build, or the frame would hold 1010 items.
    engine.DestroyImmediate(small);

    Crowd(1000);
    const RenderFrame& f1000 = render->BuildFrame();
    EXPECT_EQ(f1000.batches.size(), batches10);
    EXPECT_EQ(f1000.items.size(), 1000u);
    // Each batch is one look with a contiguous run of items.
    uint32_t next = 0;
    // The runs must follow one another without gaps or overlap, so each batch starts where the
    // last one ended. As 1000 is 7 * 142 + 6, six skins have 143 runners and one has 142.
    for (const auto& b : f1000.batches) {
        EXPECT_EQ(b.firstItem, next);
        next += b.itemCount;
        EXPECT_EQ(b.mesh.get(), runner.Get());
        EXPECT_TRUE(b.skinned);
        EXPECT_TRUE(b.itemCount == 142 || b.itemCount == 143) << b.itemCount;
    }
    EXPECT_EQ(next, 1000u);
}

// Walks five runners through each way of leaving the frame: a disabled component, an inactive
// object, a destroyed component and an inactive parent.
TEST_F(RenderScene, OnlyEnabledRenderersOnActiveObjectsAreDrawn) {
    auto* root = Crowd(5);
    EXPECT_EQ(render->BuildFrame().items.size(), 5u);
    auto* first = root->transform().GetChild(0);
    first->gameObject().GetComponent<SkinnedMeshRenderer>()->SetEnabled(false);
    root->transform().GetChild(1)->gameObject().SetActive(false);
    EXPECT_EQ(render->BuildFrame().items.size(), 3u);
    // Destroy takes effect during a frame, so RunFrame must come before the count. Only the
    // component goes; its object stays as child 2, and the child indices do not shift.
    engine.Destroy(root->transform().GetChild(2)->gameObject().GetComponent<SkinnedMeshRenderer>());
    engine.RunFrame(0.02f);
    EXPECT_EQ(render->BuildFrame().items.size(), 2u);
    root->SetActive(false);
    EXPECT_EQ(render->BuildFrame().items.size(), 0u);
    root->SetActive(true);
    first->gameObject().GetComponent<SkinnedMeshRenderer>()->SetEnabled(true);
    // Runners 0, 3 and 4 are drawn. Runner 1 was switched off by itself, so activating the root
    // does not bring it back, and runner 2 has lost its renderer.
    EXPECT_EQ(render->BuildFrame().items.size(), 3u);
    EXPECT_EQ(render->rendererCount(), 3u);
}

TEST_F(RenderScene, ItemsCarryWorldMatricesUnderDifferentParents) {
    // Renderers of two parents, enabled in turn, so the per-parent shortcut must switch.
    auto* left = GameObject::Create("left");
    auto* right = GameObject::Create("right");
    left->transform().SetPosition({-5, 0, 0});
    right->transform().SetPosition({5, 1, 0});
    right->transform().SetRotation(Quat::Euler(0, 90, 0));
    std::vector<Transform*> men;
    for (int i = 0; i < 4; ++i) {
        // Even runners go under left and odd ones under right, so the parent changes at each step
        // of the list. The turned parent also maps local z to world x: runner 1 at local (0,0,1)
        // ends up at (6, 1, 0).
        auto* man = GameObject::Create("man", i % 2 ? &right->transform() : &left->transform());
        man->transform().SetLocalPosition({0, 0, static_cast<float>(i)});
        auto* r = man->AddComponent<SkinnedMeshRenderer>();
        r->mesh = runner;
        r->SetMaterials({skins[0]});
        men.push_back(&man->transform());
    }
    // All four runners share one mesh and skin, so they fall into one batch and item i belongs to
    // men[i]. A failed ASSERT_EQ leaves only this lambda, not the test.
    auto check = [&] {
        const RenderFrame& f = render->BuildFrame();
        ASSERT_EQ(f.items.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            Vec3 p = f.items[i].world.GetPosition();
            // Items of one batch keep the registration order.
            Vec3 want = men[i]->position();
            EXPECT_NEAR(p.x, want.x, 1e-4f);
            EXPECT_NEAR(p.y, want.y, 1e-4f);
            EXPECT_NEAR(p.z, want.z, 1e-4f);
        }
    };
    check();
    // Only the parent moves here; the local transforms of its children are unchanged. A world
    // matrix kept from the first build would put runner 1 at (6, 1, 0) instead of (8, 2, 3).
    right->transform().SetPosition({7, 2, 3});
    check();
}

TEST_F(RenderScene, MeshRenderersUseTheirFilterAndMissingMaterialsShow) {
    auto* floor = GameObject::Create("floor");
    floor->AddComponent<MeshFilter>()->mesh = AssetRef<Mesh>::Load("plane");
    auto* r = floor->AddComponent<MeshRenderer>();
    // No materials: drawn with the fallback.
    const RenderFrame& f = render->BuildFrame();
    ASSERT_EQ(f.batches.size(), 1u);
    // A renderer without materials stays visible through the frame's own fallback, instead of
    // dropping out of the list.
    EXPECT_EQ(f.batches[0].material, f.fallbackMaterial);
    EXPECT_FALSE(f.batches[0].skinned);

    // Two materials: the mesh is drawn once with each.
    r->SetMaterials({skins[0], skins[1]});
    const RenderFrame& g = render->BuildFrame();
    // Each material slot gives one item, and the different materials put the two items into
    // separate batches.
    ASSERT_EQ(g.batches.size(), 2u);
    EXPECT_EQ(g.batches[0].material.get(), skins[0].Get());
    EXPECT_EQ(g.batches[1].material.get(), skins[1].Get());

    // Without a mesh there is nothing to draw.
    GameObject::Create("empty")->AddComponent<MeshRenderer>()->SetMaterials({skins[0]});
    GameObject::Create("nomesh")->AddComponent<SkinnedMeshRenderer>()->SetMaterials({skins[0]});
    // The count stays at the two items of the floor: neither a MeshRenderer without a filter nor a
    // SkinnedMeshRenderer without a mesh adds one.
    EXPECT_EQ(render->BuildFrame().items.size(), 2u);
}

// Fourteen runners put two in each batch. When the first gets its own material copy, the other
// user of that skin keeps the old batch alive, so the count goes from 7 to 8; with one runner per
// skin it would have stayed at 7.
TEST_F(RenderScene, OwnMaterialCopiesLeaveTheSharedBatch) {
    auto* root = Crowd(14);
    EXPECT_EQ(render->BuildFrame().batches.size(), 7u);
    root->transform().GetChild(0)->gameObject().GetComponent<SkinnedMeshRenderer>()->material();
    EXPECT_EQ(render->BuildFrame().batches.size(), 8u);
}

// A tint is stored per item and is not part of what separates batches. One of 21 runners is
// tinted, so 20 items keep the default white and the seven batches remain.
TEST_F(RenderScene, TintsTravelWithTheirItemsAndKeepTheSharedBatch) {
    auto* root = Crowd(7 * 3);
    const Color red{1, 0, 0, 1};
    auto* first = root->transform().GetChild(0)->gameObject().GetComponent<SkinnedMeshRenderer>();
    first->SetTint(red);
    const RenderFrame& f = render->BuildFrame();
    EXPECT_EQ(f.batches.size(), 7u);
    int red_items = 0, white_items = 0;
    for (const DrawItem& item : f.items) {
        red_items += item.tint == red;
        white_items += item.tint == Color::White();
    }
    EXPECT_EQ(red_items, 1);
    EXPECT_EQ(white_items, 20);
}

TEST_F(RenderScene, TransparentBatchesComeLastFarToNear) {
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->transform().SetPosition({0, 0, -10});
    auto glass = std::make_shared<Material>(Color{1, 1, 1, 0.5f}, MaterialShader::Transparent);
    AssetRef<Mesh> quad = AssetRef<Mesh>::Load("quad");
    // The depths are created out of order, so neither creation order nor its reverse could pass
    // for sorting. Solid quads are mixed in between to show that the transparent batch is moved
    // behind them.
    for (float z : {2.0f, 8.0f, 5.0f}) {
        auto* g = GameObject::Create("glass");
        g->transform().SetPosition({0, 0, z});
        g->AddComponent<MeshFilter>()->mesh = quad;
        g->AddComponent<MeshRenderer>()->SetMaterials({AssetRef<Material>(glass)});
        auto* o = GameObject::Create("solid");
        o->transform().SetPosition({1, 0, z});
        o->AddComponent<MeshFilter>()->mesh = quad;
        o->AddComponent<MeshRenderer>()->SetMaterials({skins[0]});
    }
    const RenderFrame& f = render->BuildFrame();
    ASSERT_EQ(f.batches.size(), 2u);
    EXPECT_FALSE(f.batches[0].material->isTransparent());
    const InstanceBatch& t = f.batches[1];
    ASSERT_TRUE(t.material->isTransparent());
    ASSERT_EQ(t.itemCount, 3u);
    // Seen from z = -10, the panes are 18, 15 and 12 units away. Blending needs the farthest drawn
    // first, so the items inside the batch are sorted too.
    EXPECT_EQ(f.items[t.firstItem].world.GetPosition().z, 8.0f);
    EXPECT_EQ(f.items[t.firstItem + 1].world.GetPosition().z, 5.0f);
    EXPECT_EQ(f.items[t.firstItem + 2].world.GetPosition().z, 2.0f);
}

// Records what the system hands over.
class RecordingBackend : public RenderBackend {
public:
    // Not owned: it points at a vector in the test body, so no frame may reach this backend once
    // that vector is gone.
    std::vector<std::string>* calls;
    explicit RecordingBackend(std::vector<std::string>* c) : calls(c) {}
    void BeginFrame() override { calls->push_back("begin"); }
    void DrawScene(const RenderFrame& f) override {
        // Records the item count and whether the camera was valid, for example "draw 3 cam".
        calls->push_back("draw " + std::to_string(f.items.size()) + (f.camera.valid ? " cam" : ""));
    }
    void EndFrame() override { calls->push_back("end"); }
    // The 2 by 2 size lets a test recognise that a screenshot came from this backend.
    std::shared_ptr<Texture2D> Capture() override { return std::make_shared<Texture2D>(2, 2); }
    const char* Name() const override { return "recording"; }
};

TEST_F(RenderScene, RunCyclesAdvanceWithScaledTime) {
    auto* root = Crowd(2);
    auto* a = root->transform().GetChild(0)->gameObject().GetComponent<SkinnedMeshRenderer>();
    auto* b = root->transform().GetChild(1)->gameObject().GetComponent<SkinnedMeshRenderer>();
    // Headless, nothing draws and the cycles stand still.
    engine.RunFrame(0.1f);
    EXPECT_EQ(a->animationPhase, 0.0f);
    std::vector<std::string> calls;
    render->SetBackend(std::make_unique<RecordingBackend>(&calls));
    // At speed 2, a frame of 0.1 seconds moves the phase by 0.2. Runner b has animation off and
    // must stay at 0.
    a->animationSpeed = 2;
    b->animate = false;
    // Copies of one runner start at different points of the cycle.
    EXPECT_NE(a->drawPhase(), b->drawPhase());

    engine.RunFrame(0.1f);
    EXPECT_NEAR(a->animationPhase, 0.2f, 1e-5f);
    EXPECT_EQ(b->animationPhase, 0.0f);
    engine.RunFrames(5, 0.1f);
    EXPECT_NEAR(a->animationPhase, 0.2f, 1e-4f);  // 1.2 cycles wrap to 0.2
    // With time scaled to 0 the frame is still drawn, but the scaled step is zero and the phase
    // holds.
    Time::SetTimeScale(0);
    engine.RunFrame(0.1f);
    EXPECT_NEAR(a->animationPhase, 0.2f, 1e-4f);

    // Reads the frame that RunFrame made for the backend instead of building another. Its items
    // must carry drawPhase(), offset included, and not the bare animationPhase.
    const RenderFrame& f = render->lastFrame();
    bool found = false;
    for (const DrawItem& item : f.items)
        if (std::abs(item.animationPhase - a->drawPhase()) < 1e-6f) found = true;
    EXPECT_TRUE(found);
    // The sum of phase and offset has to wrap as well, so an item's phase stays at 0 or above and
    // below 1.
    for (const DrawItem& item : f.items) {
        EXPECT_GE(item.animationPhase, 0.0f);
        EXPECT_LT(item.animationPhase, 1.0f);
    }
}

TEST_F(RenderScene, EachFrameGoesToTheInstalledBackend) {
    Crowd(3);
    engine.RunFrames(3);
    auto* null = render->BackendAs<NullRenderer>();
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->frames(), 3u);
    // Headless frames carry no draw list; one is still made on demand.
    EXPECT_EQ(null->lastItemCount(), 0u);
    EXPECT_EQ(null->totalItems(), 0u);
    EXPECT_EQ(render->lastFrame().items.size(), 0u);
    EXPECT_EQ(render->BuildFrame().items.size(), 3u);
    size_t notices = 0;
    // Three frames have run, but the notice about the null renderer must be logged once and not
    // per frame.
    for (const auto& line : log.Lines())
        if (line.text.find("null renderer") != std::string::npos) ++notices;
    EXPECT_EQ(notices, 1u);

    std::vector<std::string> calls;
    render->SetBackend(std::make_unique<RecordingBackend>(&calls));
    GameObject::Create("cam")->AddComponent<Camera>();
    engine.RunFrame(0.02f);
    // One RunFrame gives exactly one begin, one draw and one end, in that order.
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "draw 3 cam", "end"}));
    // The screenshot request goes through the installed backend, as its width of 2 shows.
    auto shot = ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 2);

    // Passing null puts the null renderer back, so backend() still has an object to return.
    render->SetBackend(nullptr);
    EXPECT_STREQ(render->backend().Name(), "null");
}

TEST_F(RenderScene, FrameCarriesCameraAndLights) {
    render->SetScreenSize(800, 600);
    // A scene without a camera still yields a frame; it is marked by camera.valid being false.
    // These checks run before the second build.
    const RenderFrame& none = render->BuildFrame();
    EXPECT_FALSE(none.camera.valid);
    EXPECT_TRUE(none.lights.empty());

    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->backgroundColor = Color{0.1f, 0.2f, 0.3f, 1};
    cam->transform().SetPosition({0, 5, -10});
    auto* sun = GameObject::Create("sun")->AddComponent<Light>();
    // A light shines along its own +Z axis, and a pitch of 90 degrees turns that axis to -Y.
    sun->transform().SetEulerAngles({90, 0, 0});
    sun->intensity = 0.8f;
    render->ambientLight = Color{0.2f, 0.2f, 0.2f, 1};

    const RenderFrame& f = render->BuildFrame();
    EXPECT_TRUE(f.camera.valid);
    EXPECT_EQ(f.camera.backgroundColor, cam->backgroundColor);
    EXPECT_EQ(f.screenWidth, 800);
    EXPECT_EQ(f.screenHeight, 600);
    EXPECT_EQ(f.ambientLight, (Color{0.2f, 0.2f, 0.2f, 1}));
    ASSERT_EQ(f.lights.size(), 1u);
    EXPECT_NEAR(f.lights[0].direction.y, -1, 1e-5f);  // pitched 90 degrees: straight down
    EXPECT_EQ(f.lights[0].intensity, 0.8f);
    // The view-projection takes a point in front of the camera into clip space.
    Vec3 ndc = f.camera.viewProjection.MultiplyPoint({0, 5, 0});
    // The point lies 10 units ahead on the camera's axis, so it lands in the middle of the screen
    // with a depth strictly between -1 and 1.
    EXPECT_NEAR(ndc.x, 0, 1e-5f);
    EXPECT_NEAR(ndc.y, 0, 1e-5f);
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);
}

}  // namespace
}  // namespace crowdrun
