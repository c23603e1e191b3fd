#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/input/scripted_input.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

// What a behaviour sees of the pointer in its OnUpdate, frame by frame.
struct Seen {
    bool down, held, up;
    float x;
    Vec2 delta;
    int touches;
};

class PointerWatcher : public Behaviour {
    CROWDRUN_COMPONENT(PointerWatcher)
public:
    std::vector<Seen> frames;
    void OnUpdate() override {
        frames.push_back({Input::GetMouseButtonDown(0), Input::GetMouseButton(0),
                          Input::GetMouseButtonUp(0), Input::mousePosition().x,
                          Input::GetPointerDelta(), Input::touchCount()});
    }
};

// The game's own drag reader: horizontal pointer movement during the last frame of a press.
class DragReader : public Behaviour {
    CROWDRUN_COMPONENT(DragReader)
public:
    float lastX = 0;
    float moveFactorX = 0;
    void OnUpdate() override {
        if (Input::GetMouseButtonDown(0)) {
            lastX = Input::mousePosition().x;
        } else if (Input::GetMouseButton(0)) {
            moveFactorX = Input::mousePosition().x - lastX;
            lastX = Input::mousePosition().x;
        } else if (Input::GetMouseButtonUp(0)) {
            moveFactorX = 0;
        }
    }
};

class InputTest : public EngineTest {
protected:
    void SetUp() override {
        state = &Input::State();
        watcher = GameObject::Create("watcher")->AddComponent<PointerWatcher>();
        engine.RunFrame(0.02f);  // starts the watcher
        watcher->frames.clear();
    }
    const Seen& Frame() {
        engine.RunFrame(0.02f);
        return watcher->frames.back();
    }
    InputState* state = nullptr;
    PointerWatcher* watcher = nullptr;
};

TEST_F(InputTest, PointerEdgesLastExactlyOneFrame) {
    state->OnPointerDown(100, 50);
    const Seen f1 = Frame();
    EXPECT_TRUE(f1.down);
    EXPECT_TRUE(f1.held);
    EXPECT_FALSE(f1.up);
    EXPECT_EQ(f1.x, 100);
    EXPECT_EQ(f1.touches, 1);

    const Seen f2 = Frame();
    EXPECT_FALSE(f2.down);
    EXPECT_TRUE(f2.held);

    state->OnPointerUp(100, 50);
    const Seen f3 = Frame();
    EXPECT_FALSE(f3.down);
    EXPECT_FALSE(f3.held);
    EXPECT_TRUE(f3.up);
    EXPECT_EQ(f3.touches, 1);  // the ending touch still counts in its last frame

    const Seen f4 = Frame();
    EXPECT_FALSE(f4.up);
    EXPECT_EQ(f4.touches, 0);
    // Reads after the frame see what the frame saw.
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, ATapWithinOneFrameIsSeenAsPressThenRelease) {
    state->OnPointerDown(10, 10);
    state->OnPointerUp(10, 10);
    const Seen f1 = Frame();
    EXPECT_TRUE(f1.down);
    EXPECT_TRUE(f1.held);
    EXPECT_FALSE(f1.up);
    const Seen f2 = Frame();
    EXPECT_FALSE(f2.down);
    EXPECT_FALSE(f2.held);
    EXPECT_TRUE(f2.up);
    EXPECT_FALSE(Frame().up);
}

TEST_F(InputTest, DeltaIsTheMovementSinceTheLastFrame) {
    state->OnPointerMove(40, 40);
    Frame();
    state->OnPointerDown(100, 50);
    state->OnPointerMove(104, 52);
    // On the press frame: since the press, not since the hover position.
    EXPECT_EQ(Frame().delta, (Vec2{4, 2}));
    state->OnPointerMove(120, 52);
    state->OnPointerMove(130, 60);
    EXPECT_EQ(Frame().delta, (Vec2{26, 8}));
    EXPECT_EQ(Frame().delta, (Vec2{0, 0}));
    EXPECT_EQ(Input::mousePosition(), (Vec3{130, 60, 0}));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
}

TEST_F(InputTest, KeysHaveTheSameOneFrameEdges) {
    state->OnKey(KeyCode::Escape, true);
    engine.RunFrame(0.02f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Home));
    engine.RunFrame(0.02f);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_FALSE(Input::anyKeyDown());
    EXPECT_TRUE(Input::anyKey());
    state->OnKey(KeyCode::Escape, false);
    engine.RunFrame(0.02f);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    engine.RunFrame(0.02f);
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));

    // Repeats from a held key are not new presses; codes out of range are ignored.
    state->OnKey(KeyCode::Space, true);
    engine.RunFrame(0.02f);
    state->OnKey(KeyCode::Space, true);
    state->OnKey(KeyCode::Count, true);
    state->OnKey(static_cast<KeyCode>(-3), true);
    engine.RunFrame(0.02f);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    // Losing focus releases what is held.
    state->ReleaseAll();
    engine.RunFrame(0.02f);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, MouseButtonDownCountsAsAnyKeyAndTextLastsOneFrame) {
    state->OnMouseButton(1, true);
    state->OnText("ab");
    state->OnText("\xe5\x85\xb3");
    engine.RunFrame(0.02f);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(7));
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_EQ(Input::inputString(), "ab\xe5\x85\xb3");
    engine.RunFrame(0.02f);
    EXPECT_EQ(Input::inputString(), "");
}

TEST_F(InputTest, ScriptedDragIsConsumedFrameByFrame) {
    auto* reader = GameObject::Create("reader")->AddComponent<DragReader>();
    engine.RunFrame(0.02f);
    watcher->frames.clear();

    auto script = std::make_shared<ScriptedInput>();
    script->Press(100, 50).DragTo(200, 50, 4).Release();
    engine.System<InputSystem>().SetScript(script);

    std::vector<float> moves;
    for (int i = 0; i < 6; ++i) {
        engine.RunFrame(0.02f);
        moves.push_back(reader->moveFactorX);
    }
    ASSERT_EQ(watcher->frames.size(), 6u);
    const std::vector<float> xs = {100, 125, 150, 175, 200, 200};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(watcher->frames[i].x, xs[i]) << i;
    EXPECT_TRUE(watcher->frames[0].down);
    EXPECT_TRUE(watcher->frames[4].held);
    EXPECT_TRUE(watcher->frames[5].up);
    EXPECT_EQ(watcher->frames[2].delta, (Vec2{25, 0}));
    EXPECT_EQ(moves, (std::vector<float>{0, 25, 25, 25, 25, 0}));
    EXPECT_TRUE(script->done());
}

TEST_F(InputTest, ScriptedTapsKeysAndWaits) {
    auto script = std::make_shared<ScriptedInput>();
    script->Wait(2).Tap(30, 40).Key(KeyCode::Return).WaitSeconds(0.1f).KeyDown(KeyCode::Home);
    engine.System<InputSystem>().SetScript(script);

    struct Frame {
        bool down, up, ret, retUp, home;
    };
    std::vector<Frame> seen;
    for (int i = 0; i < 12; ++i) {
        engine.RunFrame(0.04f);
        seen.push_back({Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0),
                        Input::GetKeyDown(KeyCode::Return), Input::GetKeyUp(KeyCode::Return),
                        Input::GetKeyDown(KeyCode::Home)});
    }
    // Frames 0-1 wait; 2-3 tap; 4-5 Return; 6-8 wait 0.12 s; 9 Home.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(seen[i].down, i == 2) << i;
        EXPECT_EQ(seen[i].up, i == 3) << i;
        EXPECT_EQ(seen[i].ret, i == 4) << i;
        EXPECT_EQ(seen[i].retUp, i == 5) << i;
        EXPECT_EQ(seen[i].home, i == 9) << i;
    }
    EXPECT_TRUE(script->done());
    EXPECT_EQ(Input::mousePosition(), (Vec3{30, 40, 0}));
}

TEST(KeyCodes, NamesRoundTrip) {
    for (int i = 0; i < static_cast<int>(KeyCode::Count); ++i) {
        KeyCode parsed = KeyCode::None;
        ASSERT_TRUE(ParseKeyCode(KeyCodeName(static_cast<KeyCode>(i)), parsed));
        EXPECT_EQ(static_cast<int>(parsed), i);
    }
    KeyCode k;
    EXPECT_TRUE(ParseKeyCode("escape", k));
    EXPECT_EQ(k, KeyCode::Escape);
    EXPECT_FALSE(ParseKeyCode("Hyper", k));
}

}  // namespace
}  // namespace crowdrun
