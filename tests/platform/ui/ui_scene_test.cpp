// UI components as scene files write them.
#include <gtest/gtest.h>

#include <string>

#include "platform/scene/component_registry.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text_mesh.h"
#include "platform/ui/ui_components.h"
#include "tests/platform/ui/ui_test_fixture.h"

namespace crowdrun {
namespace {

using ui_test::ExpectRect;
using ui_test::UiFixture;

// Builds scenes from JSON and then reads the live components back. The registration in SetUp has
// to come before a build, because the scene text refers to components by type name.
class UiSceneTest : public UiFixture {
protected:
    void SetUp() override { RegisterUiComponents(); }
};

TEST_F(UiSceneTest, ScenesSetFieldsAndEnumsByName) {
    UiScreen::SetSize(540, 960);
    std::string error;
    // The canvas is scaled by its height alone, 960 / 1920 = 0.5, and its group halves the alpha
    // of what is below it. Label stands outside the canvas, as a TextMesh rather than a UI
    // element.
    ASSERT_TRUE(BuildSceneFromJson(R"({"objects": [
      {"name": "Canvas", "components": [
         {"type": "RectTransform"},
         {"type": "Canvas", "fields": {"sortingOrder": 2}},
         {"type": "CanvasScaler", "fields": {"referenceResolution": [1080, 1920], "matchWidthOrHeight": 1}},
         {"type": "CanvasGroup", "fields": {"alpha": 0.5}}],
       "children": [
         {"name": "CoinTxt", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                                 "anchoredPosition": [40, -40], "sizeDelta": [300, 80]}},
            {"type": "Text", "fields": {"text": "0", "fontSize": 48, "alignment": "MiddleLeft",
                                        "color": "#ffd700"}}]},
         {"name": "Timer", "components": [
            {"type": "RectTransform"},
            {"type": "Image", "fields": {"sprite": "ring", "type": "Filled", "fillMethod": "Radial360",
                                         "fillAmount": 0.3}}]},
         {"name": "Age", "components": [
            {"type": "RectTransform"}, {"type": "Image"},
            {"type": "InputField", "fields": {"contentType": "IntegerNumber", "characterLimit": 3,
                                              "text": "12x345"}}]}]},
      {"name": "Label", "components": [
         {"type": "TextMesh", "fields": {"text": "+10", "fontSize": 40, "characterSize": 0.1,
                                         "anchor": "MiddleCenter", "alignment": "Center"}}]}
    ]})",
                                   "ui_scene", error))
        << error;

    GameObject* coins = engine.Find("/Canvas/CoinTxt");
    ASSERT_NE(coins, nullptr);
    auto* text = coins->GetComponent<Text>();
    EXPECT_EQ(text->alignment(), TextAnchor::MiddleLeft);
    // Green is the middle pair of the hex colour, d7, which is 215 out of 255.
    EXPECT_NEAR(text->color().g, 215 / 255.0f, 1e-6f);
    // Anchor and pivot are both top left, so the text spans y 1800 to 1880 in units and starts at
    // x 40. Halved, that is (20, 900) with a size of 150 x 40 pixels.
    ExpectRect(coins->GetComponent<RectTransform>()->screenRect(), 20, 900, 150, 40);
    auto list = UiSystem::CollectDrawList();
    // The three are the coin text and the images of Timer and Age. The InputField adds no entry of
    // its own, and neither does the TextMesh.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].sortingOrder, 2);
    EXPECT_NEAR(list[0].alpha, 0.5f, 1e-6f);
    // The font size is scaled like the rectangles, so 48 units become 24 pixels.
    EXPECT_NEAR(list[0].fontSize, 24, 1e-4f);

    auto* timer = engine.Find("Timer")->GetComponent<Image>();
    EXPECT_EQ(timer->spriteName(), "ring");
    EXPECT_EQ(timer->type(), ImageType::Filled);
    EXPECT_NEAR(timer->fillAmount(), 0.3f, 1e-6f);

    // Authored text goes through the same rules as typed text.
    EXPECT_EQ(engine.Find("Age")->GetComponent<InputField>()->text(), "123");

    auto* label = engine.Find("Label")->GetComponent<TextMesh>();
    EXPECT_EQ(label->anchor(), TextAnchor::MiddleCenter);
    EXPECT_EQ(label->alignment(), TextMeshAlignment::Center);
    // A font size of 40 with a characterSize of 0.1 gives a tenth of their product.
    EXPECT_NEAR(label->lineHeight(), 0.4f, 1e-6f);
    // A build can succeed and still log a bad enum name as an error, so success alone does not
    // prove that the names were understood.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(UiSceneTest, BadNamesAreReported) {
    std::string error;
    // An unknown enum name does not stop the load. It is logged with the offending word, and the
    // field keeps its default.
    ASSERT_TRUE(BuildSceneFromJson(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Title", "components": [{"type": "RectTransform"},
           {"type": "Text", "fields": {"alignment": "Middle"}}]}]}]})",
                                   "ui_scene", error))
        << error;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "unknown alignment \"Middle\""));
    EXPECT_EQ(engine.Find("Title")->GetComponent<Text>()->alignment(), TextAnchor::UpperLeft);

    // A sprite name that climbs out of its folder fails the load.
    EXPECT_FALSE(BuildSceneFromJson(R"({"objects": [{"name": "Icon", "components": [
        {"type": "Image", "fields": {"sprite": "../secret"}}]}]})",
                                    "ui_scene", error));
    EXPECT_NE(error.find("leaves its folder"), std::string::npos) << error;
    // The failed load leaves no Icon in the scene, although the object itself was well formed and
    // only its component's field was refused.
    EXPECT_EQ(engine.Find("Icon"), nullptr);
    EXPECT_TRUE(ComponentRegistry::Has("ScrollRect"));
}

}  // namespace
}  // namespace crowdrun
