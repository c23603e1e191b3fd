/*
 * Checks a world text's loaded fields once, then keeps it listed with the UI runtime only while it
 * is enabled.
 */
#include "platform/ui/text_mesh.h"

#include "platform/scene/game_object.h"
#include "platform/ui/ui_system.h"

namespace crowdrun {

void TextMesh::OnCreate() {
    const std::string& name = gameObject().name();
    CheckEnumField<TextAnchor>(anchor_, "TextMesh", "anchor", name);
    CheckEnumField<TextMeshAlignment>(alignment_, "TextMesh", "alignment", name);
    // Loaded fields bypass SetFontSize, so its lower limit is repeated here; lineHeight() reads 0
    // as the default size.
    if (fontSize_ < 0) fontSize_ = 0;
}

void TextMesh::OnEnable() {
    if (UiRuntime* rt = UiSystem::Runtime()) rt->Add(*this);
}

void TextMesh::OnDisable() {
    if (UiRuntime* rt = UiSystem::FindRuntime()) rt->Remove(*this);
}

}  // namespace crowdrun
