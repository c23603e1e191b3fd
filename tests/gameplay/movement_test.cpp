/*
 * Runs the movement behaviours frame by frame and compares the transforms they leave with
 * positions worked out by hand. The crowd tests build a crowd with movers and a pair of x limits,
 * then send StartGame, without which neither the forward run nor the drag has an effect; the clamp
 * on x works even before it. Pointer input comes from a script that the input system plays back
 * one step per frame, so the number of frames run has to cover the steps queued. The camera,
 * spinner and surface tests need no StartGame.
 */
#include <gtest/gtest.h>

#include <memory>

#include "gameplay/indication.h"
#include "gameplay/rotate_self.h"
#include "gameplay_fixture.h"
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
#include "platform/physics/collision.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace crowdrun::gameplay_test {
namespace {

class MovementTest : public GameplayTest {
protected:
    // Listeners run before the dispatch returns: tests check the log and the hint straight after
    // this call, with no frame in between.
    void Start() { EventManager::Instance().DispatchClientEvent(ClientEventType::StartGame, {}); }
    // The script is shared with the test, which can queue further presses on the same object after
    // the earlier ones have played out.
    void Script(std::shared_ptr<ScriptedInput> s) { engine.System<InputSystem>().SetScript(s); }

    // A full-screen-wide button strip across the bottom of the screen, as a menu would have.
    void MakeUiStrip(float height) {
        GameObject* canvasObj = GameObject::Create("Canvas");
        canvasObj->AddComponent<RectTransform>();
        canvasObj->AddComponent<Canvas>();
        auto* scaler = canvasObj->AddComponent<CanvasScaler>();
        scaler->SetUiScaleMode(CanvasScaleMode::ConstantPixelSize);
        GameObject* strip = GameObject::Create("Strip", &canvasObj->transform());
        auto* rt = strip->AddComponent<RectTransform>();
        // Anchoring from (0, 0) to (1, 0) stretches the strip over the full width, so the size
        // delta adds 0 in x and only the height in y. With the pivot on the bottom edge it covers
        // y from 0 to height, in pixels because of the scaler mode above.
        rt->SetAnchors(Vec2{0, 0}, Vec2{1, 0});
        rt->SetPivot(Vec2{0.5f, 0});
        rt->SetAnchoredPosition(Vec2{0, 0});
        rt->SetSizeDelta(Vec2{0, height});
        strip->AddComponent<Image>();
    }
};

TEST_F(MovementTest, CrowdRunsForwardOnlyAfterStartGameAt17UnitsPerSecond) {
    CrowdParts crowd = MakeCrowd();
    AddMovers(crowd, -4, 4);
    auto drag = std::make_shared<ScriptedInput>();
    drag->Press(270, 300).DragTo(400, 300, 20).Release();
    // The drag is played before the start, so the check below covers steering as well as the
    // forward run.
    Script(drag);
    engine.Advance(1.0f);
    EXPECT_EQ(crowd.root->transform().position(), Vec3(0, 0, 0));

    Start();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "开始游戏"));
    engine.Advance(1.0f);
    EXPECT_NEAR(crowd.root->transform().position().z, 17.0f, 1e-3);
    engine.Advance(1.0f);
    EXPECT_NEAR(crowd.root->transform().position().z, 34.0f, 1e-3);

    // A second start changes nothing about the speed.
    Start();
    // Half a second adds 8.5 to the 34 already run; a speed doubled by the second start would end
    // at 51.
    engine.Advance(0.5f);
    EXPECT_NEAR(crowd.root->transform().position().z, 42.5f, 1e-3);
}

TEST_F(MovementTest, ForwardFollowsTheRootsOwnAxis) {
    CrowdParts crowd = MakeCrowd();
    // The limits are wide because this run goes along world x: at 17 units per second it reaches
    // 34 in two seconds, and limits of -4 and 4 would cut it short.
    AddMovers(crowd, -100, 100);
    crowd.root->transform().SetEulerAngles(Vec3{0, 90, 0});
    Start();
    engine.Advance(2.0f);
    Vec3 p = crowd.root->transform().position();
    EXPECT_NEAR(p.x, 34.0f, 1e-3);
    EXPECT_NEAR(p.z, 0.0f, 1e-3);
}

TEST_F(MovementTest, SidewayMovementClampsTheWorldXAfterEveryFrame) {
    struct Case {
        float x, expect;
    };
    CrowdParts crowd = MakeCrowd();
    AddMovers(crowd, -4, 4);
    // One case beyond each limit, one inside, and one exactly on the limit. No StartGame was sent,
    // so z stays at 7 and any change comes from the clamp alone.
    for (Case c : {Case{6, 4}, Case{-9, -4}, Case{1.5f, 1.5f}, Case{4, 4}}) {
        SCOPED_TRACE(c.x);
        crowd.root->transform().SetPosition(Vec3{c.x, 2, 7});
        engine.RunFrame(kFrame);
        EXPECT_EQ(crowd.root->transform().position(), Vec3(c.expect, 2, 7));
    }
}

TEST_F(MovementTest, StartGameRemovesTheStartHint) {
    GameObject* hint = GameObject::Create("Hint");
    hint->AddComponent<indication>();
    CrowdParts crowd = MakeCrowd();
    AddMovers(crowd, -4, 4);
    Start();
    EXPECT_FALSE(hint->activeSelf());
    // Again, with the hint gone: the run goes on.
    Start();
    engine.Advance(0.5f);
    EXPECT_NEAR(crowd.root->transform().position().z, 8.5f, 1e-3);
}

TEST_F(MovementTest, CameraKeepsItsXAndYAndTrailsTheTargetAlongZ) {
    CrowdParts crowd = MakeCrowd(Vec3{3, 1, 100});
    // The second argument is the camera's own position, the third its offset from the target. Only
    // the offset's z counts: 100 - 10 = 90, while the 5 and 7 leave x and y untouched.
    CsmeraFollow* cam = MakeCamera(&crowd.root->transform(), Vec3{0.5f, 9, 0}, Vec3{5, 7, -10});
    engine.RunFrame(kFrame);
    EXPECT_EQ(cam->transform().position(), Vec3(0.5f, 9, 90));
    crowd.root->transform().SetPosition(Vec3{-3, 1, 140});
    engine.RunFrame(kFrame);
    EXPECT_EQ(cam->transform().position(), Vec3(0.5f, 9, 130));
}

TEST_F(MovementTest, MouseInputReportsThePointersMovementDuringAPress) {
    GameObject* go = GameObject::Create("Input");
    auto* input = go->AddComponent<MouseInput>();
    engine.RunFrame(kFrame);  // starts the behaviour
    auto script = std::make_shared<ScriptedInput>();
    script->Press(100, 50).MoveTo(130, 50).MoveTo(125, 60).Wait(1).Release();
    Script(script);
    struct Step {
        const char* what;
        float factor;
    };
    // Each factor is the change in x since the frame before, so the press itself gives 0 and 130
    // to 125 gives -5. The move from y 50 to 60 in that same step does not show.
    for (Step s : {Step{"press at 100", 0}, Step{"to 130", 30}, Step{"to 125", -5},
                   Step{"held still", 0}, Step{"released", 0}}) {
        engine.RunFrame(kFrame);
        EXPECT_EQ(input->MoveFactorX(), s.factor) << s.what;
    }
}

TEST_F(MovementTest, RotateSelfTurnsMinus40DegreesPerSecondAboutLocalZ) {
    GameObject* go = GameObject::Create("Spinner");
    // The quarter turn about y makes local z differ from world z, so a spin about the wrong axis
    // would fail the comparison.
    go->transform().SetLocalEulerAngles(Vec3{0, 90, 0});
    go->AddComponent<RotateSelf>();
    engine.RunFrame(kFrame);  // first frame: starts
    Quat before = go->transform().localRotation();
    engine.Advance(1.0f);
    // Multiplying on the right applies the turn in the object's own frame.
    Quat expected = before * Quat::AngleAxis(-40, Vec3{0, 0, 1});
    EXPECT_TRUE(ApproxRotation(go->transform().localRotation(), expected, 0.05f));
}

TEST_F(MovementTest, SurfaceSliderProjectsOntoTheLastContactsPlane) {
    GameObject* go = GameObject::Create("Body");
    auto* slider = go->AddComponent<SurfaceSlider>();
    EXPECT_EQ(slider->Project(Vec3{1, 2, 3}), Vec3(1, 2, 3));  // no contact yet

    Collision hit;
    hit.contacts.push_back(ContactPoint{Vec3{}, Vec3{0, 1, 0}});
    slider->OnCollisionEnter(hit);
    // Projection removes the part along the normal: (1, 2, 3) has 2 along (0, 1, 0), which leaves
    // (1, 0, 3).
    EXPECT_EQ(slider->Project(Vec3{1, 2, 3}), Vec3(1, 0, 3));

    Collision empty;
    slider->OnCollisionEnter(empty);  // keeps the old normal
    EXPECT_EQ(slider->normal(), Vec3(0, 1, 0));
}

TEST_F(MovementTest, MoveStepsTheBodyAlongTheGroundAtTheNextPhysicsStep) {
    GameObject* go = GameObject::Create("Mover");
    go->AddComponent<Rigidbody>();
    auto* slider = go->AddComponent<SurfaceSlider>();
    auto* side = go->AddComponent<SidewayMovement>();
    side->_speed = 10;
    side->_minLimitAmount = -100;
    side->_maxLimitAmount = 100;
    engine.RunFrame(kFrame);
    Collision ground;
    ground.contacts.push_back(ContactPoint{Vec3{}, Vec3{0, 1, 0}});
    slider->OnCollisionEnter(ground);

    engine.RunFrame(0.02f);  // a frame of 0.02 s gives the step its delta time
    // The order of the two operations shows in the result. Normalising first gives (0.6, 0.8, 0),
    // then flattening leaves 0.6 and a step of 0.12; flattening first would give a full unit and a
    // step of 0.2.
    side->Move(Vec3{3, 4, 0});
    // Move() does not touch the transform itself; the step lands with the physics of the next
    // frame.
    EXPECT_EQ(go->transform().position(), Vec3(0, 0, 0));
    engine.RunFrame(0.02f);
    // (3, 4, 0) normalised, flattened onto the ground: 0.6 of 10 units/s for 0.02 s.
    EXPECT_NEAR(go->transform().position().x, 0.6f * 10 * 0.02f, 1e-5);
    EXPECT_NEAR(go->transform().position().y, 0, 1e-6);
}

// [SECTION] The drag that steers the crowd

TEST_F(MovementTest, DragAcrossTheScreenSpansTheTrack) {
    CrowdParts crowd = MakeCrowd();
    AddMovers(crowd, -4, 4);
    Start();
    auto* drag = crowd.root->GetComponent<CrowdDrag>();
    engine.RunFrame(kFrame);
    // World units per pixel: the limits -4 and 4 make a track 8 wide, spread over the screen's
    // width.
    EXPECT_FLOAT_EQ(drag->Sensitivity(), 8.0f / UiScreen::width());

    // A quarter of the screen's width to the right is a quarter of the track.
    auto script = std::make_shared<ScriptedInput>();
    script->Press(200, 400).DragTo(200 + UiScreen::width() / 4.0f, 400, 10).Release();
    Script(script);
    // A press, ten drag steps and a release take 12 frames, so 13 leaves one to spare. The shorter
    // drags below take 7 and get 8.
    engine.RunFrames(13);
    EXPECT_NEAR(crowd.root->transform().position().x, 2.0f, 1e-3);

    // Further than the track allows: the crowd stops at the limit.
    script->Press(10, 400).DragTo(10 + UiScreen::width(), 400, 10).Release();
    // The crowd starts this drag at 2, and a full screen's width would add 8; the clamp holds it
    // at 4.
    engine.RunFrames(13);
    EXPECT_FLOAT_EQ(crowd.root->transform().position().x, 4.0f);

    // The same drag on a wider screen moves the crowd by the same share of the track.
    UiScreen::SetSize(1080, 1920);
    // 270 of 1080 pixels is a quarter of the width, so the crowd goes 2 to the left, from 4 to 2.
    // This works only if the sensitivity follows the new screen size.
    script->Press(500, 400).DragTo(500 - 270, 400, 5).Release();
    engine.RunFrames(8);
    EXPECT_NEAR(crowd.root->transform().position().x, 2.0f, 1e-3);
}

TEST_F(MovementTest, DragDoesNotSteerBeforeTheRunOrFromUi) {
    CrowdParts crowd = MakeCrowd();
    AddMovers(crowd, -4, 4);
    // The strip reaches up to y 200. The first drag runs at 400, clear of it, so only the missing
    // StartGame can hold that one back.
    MakeUiStrip(200);
    auto script = std::make_shared<ScriptedInput>();
    script->Press(100, 400).DragTo(300, 400, 5).Release();
    Script(script);
    engine.RunFrames(8);
    EXPECT_EQ(crowd.root->transform().position().x, 0);

    Start();
    // Pressed on the strip, dragged off it over the track: still ignored.
    script->Press(100, 100).DragTo(300, 500, 5).Release();
    // What counts is where the press began: y 100 lies on the strip, and leaving it halfway does
    // not turn the drag into steering.
    engine.RunFrames(8);
    EXPECT_EQ(crowd.root->transform().position().x, 0);

    // Pressed above the strip: steers.
    script->Press(100, 500).DragTo(300, 500, 5).Release();
    engine.RunFrames(8);
    EXPECT_NEAR(crowd.root->transform().position().x, 200 * 8.0f / UiScreen::width(), 1e-3);
}

}  // namespace
}  // namespace crowdrun::gameplay_test
