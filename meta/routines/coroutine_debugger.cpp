/*
 * Shows two counters of the coroutine helper on screen. Each late update reads both figures afresh
 * through BoxTexts and writes them into the matching box, so the order of its strings must follow
 * the order of mBoxes.
 */
#include "meta/routines/coroutine_debugger.h"

#include "meta/routines/coroutine_helper.h"
#include "platform/scene/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace crowdrun {

std::vector<std::string> CoroutineHelper_Debuger::BoxTexts() {
    return {"Coroutine Count: " + std::to_string(CoroutineHelper::CoroutineCount()),
            "Pool Total Size: " + std::to_string(CoroutineHelper::PoolTotalSize())};
}

void CoroutineHelper_Debuger::OnLateUpdate() {
    constexpr float kBoxWidth = 320, kBoxHeight = 28;
    std::vector<std::string> texts = BoxTexts();
    for (size_t i = 0; i < 2; ++i) {
        // Building a box only when its reference is empty keeps later frames to a text update.
        if (!mBoxes[i]) {
            GameObject* box =
                GameObject::Create(i == 0 ? "CoroutineCountBox" : "PoolTotalSizeBox", &transform());
            auto* rect = box->AddComponent<RectTransform>();
            rect->SetAnchors({0, 1}, {0, 1});
            rect->SetPivot({0, 1});
            rect->SetSizeDelta({kBoxWidth, kBoxHeight});
            // Anchor and pivot are the top left corner with y pointing up, so the second box sits
            // at y = -28, right under the first.
            rect->SetAnchoredPosition({0, -kBoxHeight * static_cast<float>(i)});
            auto* text = box->AddComponent<Text>();
            text->SetFontSize(20);
            text->SetRaycastTarget(false);
            mBoxes[i] = box;
        }
        if (Text* text = mBoxes[i]->GetComponent<Text>()) text->SetText(texts[i]);
    }
}

}  // namespace crowdrun
