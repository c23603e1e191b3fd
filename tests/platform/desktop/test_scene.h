/*
 * Builds a complete miniature level out of game objects and hands back pointers to the parts a
 * test may want to inspect or drive. Small helpers each create one object with its components, and
 * BuildTestScene calls them in order: camera and light, shared materials, track and props, crowd,
 * then canvas. Meshes and materials are made once and shared between objects, so changing one
 * changes each object that uses it. Positions follow from fixed numbers and the runner count
 * alone, which keeps the layout the same from run to run.
 */
#pragma once
// A small level built in code, so the desktop tests depend on no scene file: the track with
// rails, a gate pair with labels, obstacles, coins, the finish line, a crowd of runners with
// its counter, and a HUD canvas with Chinese texts and a button.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/render_components.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_mesh.h"

namespace crowdrun::desktop_test {

inline constexpr Color kSky{0.36f, 0.72f, 1.0f, 1};
inline constexpr Color kSkin{1.0f, 0.72f, 0.05f, 1};
inline constexpr Color kButton{0.18f, 0.78f, 0.32f, 1};

// Plain pointers into the built scene: the struct frees nothing, and they are of use only while
// those objects live.
struct TestScene {
    GameObject* camera = nullptr;
    GameObject* crowd = nullptr;
    GameObject* canvas = nullptr;
    Button* button = nullptr;
    Text* coins = nullptr;
    std::vector<GameObject*> runners;
};

inline std::shared_ptr<Material> MakeMaterial(const char* name, Color c,
                                              MaterialShader shader = MaterialShader::Opaque) {
    auto m = std::make_shared<Material>(c, shader);
    m->SetName(name);
    return m;
}

// Names the mesh in place and passes the same pointer on, so creation and naming fit in one
// expression.
inline std::shared_ptr<Mesh> Named(std::shared_ptr<Mesh> mesh, const char* name) {
    mesh->SetName(name);
    return mesh;
}

// Position and scale are local, so under a parent they are relative to it and multiplied by its
// scale.
inline GameObject* MakeBox(const std::string& name, const std::shared_ptr<Mesh>& mesh,
                           const std::shared_ptr<Material>& mat, Vec3 pos, Vec3 scale,
                           Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetLocalPosition(pos);
    go->transform().SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->mesh = AssetRef<Mesh>(mesh);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(AssetRef<Material>(mat));
    return go;
}

inline GameObject* MakeLabel(const std::string& name, const std::string& text, Vec3 pos, float size,
                             Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetLocalPosition(pos);
    auto* t = go->AddComponent<TextMesh>();
    t->SetText(text);
    t->SetCharacterSize(size);
    t->SetAnchor(TextAnchor::MiddleCenter);
    t->SetAlignment(TextMeshAlignment::Center);
    return go;
}

// Returns the rect; the object itself comes back through `out` when the caller needs to add
// components or children.
inline RectTransform* MakeRect(const std::string& name, GameObject* parent, Vec2 anchorMin,
                               Vec2 anchorMax, Vec2 pos, Vec2 size, GameObject** out = nullptr) {
    GameObject* go = GameObject::Create(name, &parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    if (out) *out = go;
    return rt;
}

inline Text* AddText(GameObject* go, const std::string& s, int size, Color c, TextAnchor a) {
    auto* t = go->AddComponent<Text>();
    t->SetText(s);
    t->SetFontSize(size);
    t->SetColor(c);
    t->SetAlignment(a);
    // Texts lie over buttons and panels, so they are kept from being pointer targets themselves.
    t->SetRaycastTarget(false);
    return t;
}

// `runners` figures in a loose block around the crowd's origin. The texts use characters the
// game's own texts have, since the font atlas holds only those.
inline TestScene BuildTestScene(int runners = 50) {
    TestScene s;
    auto box = Named(MakeBoxMesh(), "box");
    auto cyl = Named(MakeCylinderMesh(24), "cylinder");
    auto runner = Named(MakeRunnerMesh(), "runner");

    s.camera = GameObject::Create("Main Camera");
    s.camera->SetTag("MainCamera");
    // From 7.5 up and tilted 30 degrees down, the view's centre meets the ground 7.5 / tan 30 = 13
    // units ahead, at about z 4, where the crowd is placed.
    s.camera->transform().SetPosition({0, 7.5f, -9});
    s.camera->transform().SetEulerAngles({30, 0, 0});
    auto* cam = s.camera->AddComponent<Camera>();
    cam->backgroundColor = kSky;
    cam->fieldOfView = 60;

    GameObject* sun = GameObject::Create("Directional Light");
    sun->transform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>()->intensity = 0.85f;

    auto track = MakeMaterial("track", {0.93f, 0.91f, 0.99f, 1});
    auto rail = MakeMaterial("rail", {1.0f, 0.42f, 0.62f, 1});
    auto good = MakeMaterial("gate_good", {0.15f, 0.55f, 1.0f, 0.6f}, MaterialShader::Transparent);
    auto bad = MakeMaterial("gate_bad", {1.0f, 0.2f, 0.25f, 0.6f}, MaterialShader::Transparent);
    auto post = MakeMaterial("frame", {1, 1, 1, 1});
    auto obstacle = MakeMaterial("obstacle", {0.55f, 0.3f, 0.95f, 1});
    auto coin = MakeMaterial("coin", {1.0f, 0.8f, 0.1f, 1});
    coin->SetEmission({0.25f, 0.18f, 0, 1});
    auto finish = MakeMaterial("finish", {1, 1, 1, 1});
    finish->SetMainTexture(MakeBuiltInTexture("checker"));
    finish->SetMainTextureScale({8, 1});
    auto skin = MakeMaterial("skin0", kSkin);

    // The centre is half the thickness below zero, so the top surface is at y 0, where the runners
    // stand. The rails' inner faces, at 5.2 - 0.2 = 5, meet the track's edges.
    MakeBox("Track", box, track, {0, -0.25f, 90}, {10, 0.5f, 200});
    MakeBox("RailL", box, rail, {-5.2f, 0.2f, 90}, {0.4f, 0.8f, 200});
    MakeBox("RailR", box, rail, {5.2f, 0.2f, 90}, {0.4f, 0.8f, 200});

    GameObject* pair = GameObject::Create("GatePair");
    pair->transform().SetPosition({0, 0, 14});
    MakeBox("PostL", box, post, {-5, 1.6f, 0}, {0.3f, 3.2f, 0.3f}, &pair->transform());
    MakeBox("PostM", box, post, {0, 1.6f, 0}, {0.3f, 3.2f, 0.3f}, &pair->transform());
    MakeBox("PostR", box, post, {5, 1.6f, 0}, {0.3f, 3.2f, 0.3f}, &pair->transform());
    GameObject* g1 =
        MakeBox("GateL", box, good, {-2.5f, 1.5f, 0}, {4.7f, 3, 0.1f}, &pair->transform());
    GameObject* g2 =
        MakeBox("GateR", box, bad, {2.5f, 1.5f, 0}, {4.7f, 3, 0.1f}, &pair->transform());
    // The offset is scaled by the panel: -0.6 * 0.1 puts the text 0.06 towards the camera, just
    // past the panel's front face at 0.05. Closer in, the panel would cover it.
    MakeLabel("Label", "+10", {0, 0.1f, -0.6f}, 0.9f, &g1->transform());
    MakeLabel("Label", "×2", {0, 0.1f, -0.6f}, 0.9f, &g2->transform());
    // Labels sit on the panels, which are scaled: undo it so the text keeps its proportions.
    g1->transform().GetChild(0)->SetLocalScale({1 / 4.7f, 1 / 3.0f, 1});
    g2->transform().GetChild(0)->SetLocalScale({1 / 4.7f, 1 / 3.0f, 1});

    MakeBox("Obstacle", box, obstacle, {-2.8f, 0.6f, 26}, {3, 1.2f, 1});
    MakeBox("Obstacle", box, obstacle, {3.0f, 0.6f, 32}, {2.5f, 1.2f, 1});
    for (int i = 0; i < 6; ++i) {
        GameObject* c = MakeBox("Coin", cyl, coin,
                                {-1.5f + 0.6f * float(i % 2) * 5, 0.8f, 20 + 2.0f * float(i)},
                                {0.7f, 0.06f, 0.7f});
        // Stands the disc up, so its thin axis points along the track and its face towards the
        // camera.
        c->transform().SetEulerAngles({90, 0, 0});
    }
    // The top lies at 0.01 + 0.025 = 0.035, just above the track, so the two surfaces don't fight
    // for the same depth.
    MakeBox("Finish", box, finish, {0, 0.01f, 44}, {10, 0.05f, 2});

    s.crowd = GameObject::Create("Crowd");
    s.crowd->transform().SetPosition({0, 0, 4});
    // Makes the block wider than deep: 50 runners give sqrt(70) = 8.4, so 9 columns and 6 rows,
    // the last one partly filled. The minimum of 4 also keeps the divisions below valid for zero
    // runners.
    const int cols = runners < 16 ? 4 : int(std::ceil(std::sqrt(double(runners) * 1.4)));
    for (int i = 0; i < runners; ++i) {
        GameObject* r = GameObject::Create("Runner", &s.crowd->transform());
        // Centres the columns on the crowd's origin: with 9 of them, col runs from -4 to 4. Later
        // rows go behind the first, towards the camera.
        const float col = float(i % cols) - float(cols - 1) / 2;
        const float row = float(i / cols);
        // Scatter computed from the index instead of a random source, between -0.5 and about 0.41.
        // Runner 1 gets 37 % 11 = 4, so 4 / 11 - 0.5 = -0.14.
        const float jitter = float((i * 37) % 11) / 11.0f - 0.5f;
        r->transform().SetLocalPosition(
            {col * 0.62f + jitter * 0.2f, 0, -row * 0.62f + jitter * 0.15f});
        r->SetTag("man");
        auto* smr = r->AddComponent<SkinnedMeshRenderer>();
        smr->mesh = AssetRef<Mesh>(runner);
        smr->SetSharedMaterial(AssetRef<Material>(skin));
        s.runners.push_back(r);
    }
    // A child of the crowd, so it moves along with it. Its number is written once here and doesn't
    // follow later changes to the runners.
    GameObject* counter =
        MakeLabel("Counter", std::to_string(runners), {0, 2.2f, 0}, 0.5f, &s.crowd->transform());
    counter->GetComponent<TextMesh>()->SetColor({1, 1, 1, 1});

    s.canvas = GameObject::Create("Canvas");
    s.canvas->AddComponent<RectTransform>();
    s.canvas->AddComponent<Canvas>();
    auto* scaler = s.canvas->AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution({1080, 1920});
    scaler->SetMatchWidthOrHeight(0.5f);
    GameObject* bar = nullptr;
    MakeRect("TopBar", s.canvas, {0, 1}, {1, 1}, {0, -90}, {-60, 140}, &bar);
    auto* barImage = bar->AddComponent<Image>();
    barImage->SetColor({0.1f, 0.12f, 0.3f, 0.55f});
    barImage->SetSprite(std::string("panel"));
    GameObject* coinText = nullptr;
    MakeRect("CoinTxt", bar, {0, 0}, {1, 1}, {0, 0}, {-80, 0}, &coinText);
    s.coins = AddText(coinText, "金币 128", 64, {1, 0.9f, 0.3f, 1}, TextAnchor::MiddleLeft);
    GameObject* level = nullptr;
    // Covers the same area of the bar as the coin text; only left and right alignment keep the two
    // apart, so long texts would meet in the middle.
    MakeRect("levlCount", bar, {0, 0}, {1, 1}, {0, 0}, {-80, 0}, &level);
    AddText(level, "关卡 3", 64, {1, 1, 1, 1}, TextAnchor::MiddleRight);

    GameObject* buttonGo = nullptr;
    MakeRect("StartButton", s.canvas, {0.5f, 0}, {0.5f, 0}, {0, 220}, {620, 170}, &buttonGo);
    auto* img = buttonGo->AddComponent<Image>();
    img->SetColor(kButton);
    img->SetSprite(std::string("button"));
    s.button = buttonGo->AddComponent<Button>();
    GameObject* label = nullptr;
    MakeRect("Text", buttonGo, {0, 0}, {1, 1}, {0, 0}, {0, 0}, &label);
    AddText(label, "开始游戏", 80, {1, 1, 1, 1}, TextAnchor::MiddleCenter)
        ->SetFontStyle(FontStyle::Bold);
    return s;
}

}  // namespace crowdrun::desktop_test
