/*
 * Settles a gate's kind and operand when it starts. decideMath may set one of the kind flags, and
 * addValue then draws the operand for a set flag and writes it on the label, so the two must run
 * in that order. The crowd later reads the same flags and operands.
 */
#include "gameplay/m_calculation.h"

#include <string>

#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/scene/game_object.h"
#include "platform/ui/text_mesh.h"

namespace crowdrun {

void M_Calculation::Fields(FieldVisitor& v) {
    v("plus", plus);
    v("minus", minus);
    v("multiplay", multiplay);
    v("devide", devide);
    v("plus_b", plus_b);
    v("minus_b", minus_b);
    v("multiplay_b", multiplay_b);
    v("devide_b", devide_b);
    v("useManual", useManual);
}

void M_Calculation::DeclareMethods(MethodTable& t) {
    t.Add<&M_Calculation::decideMath>("decideMath");
    t.Add<&M_Calculation::addValue>("addValue");
}

void M_Calculation::OnStart() {
    decideMath();
    addValue();
}

void M_Calculation::decideMath() {
    // A manual gate keeps the flags stored in the scene; its operand is still set by addValue.
    if (useManual) return;
    // Truncating a draw from [1, 4.9] weighs the kinds 1 : 1 : 1 : 0.9.
    i = static_cast<int32_t>(Random::Range(1.0f, 4.9f));
    // A draw of 2.7 truncates to 2 and makes a subtracting gate. Division is not among the drawn
    // kinds, so it has to come from the scene's devide_b.
    if (i == 1 || i == 2) {
        minus_b = true;
    } else if (i == 3) {
        multiplay_b = true;
    } else if (i == 4) {
        plus_b = true;
    }
}

void M_Calculation::addValue() {
    std::string label;
    if (plus_b) {
        plus = Random::Range(5, 50);
        label = "+" + std::to_string(plus);
    } else if (minus_b) {
        minus = Random::Range(5, 50);
        label = "-" + std::to_string(minus);
    } else if (devide_b) {
        devide = Random::Range(2, 5);
        label = "/" + std::to_string(devide);
    } else if (multiplay_b) {
        multiplay = 2;
        label = "x" + std::to_string(multiplay);
    } else {
        return;
    }
    Transform& t = transform();
    TextMesh* mesh =
        t.childCount() > 0 ? t.GetChild(0)->gameObject().GetComponent<TextMesh>() : nullptr;
    // The operand is already stored here, so a gate without a label still works on the crowd.
    if (!mesh) {
        Log::Warning("M_Calculation: gate \"" + gameObject().name() +
                     "\" has no label (TextMesh on its first child)");
        return;
    }
    mesh->SetText(label);
}

}  // namespace crowdrun
