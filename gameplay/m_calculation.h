#pragma once
// A gate on the track: adds, subtracts, multiplies or divides the crowd. The crowd controller
// applies it when the gate leaves the crowd's trigger volume; the gate only decides its kind
// and operand and writes its label.
#include <cstdint>

#include "platform/scene/component.h"

namespace crowdrun {

class M_Calculation : public Behaviour {
    CROWDRUN_COMPONENT(M_Calculation)
public:
    int32_t plus = 0;
    int32_t minus = 0;
    int32_t multiplay = 0;
    int32_t devide = 0;
    bool plus_b = false;
    bool minus_b = false;
    bool multiplay_b = false;
    bool devide_b = false;
    bool useManual = false;

    void Fields(FieldVisitor& v) override;
    void DeclareMethods(MethodTable& t) override;
    void OnStart() override;

    void decideMath();
    void addValue();

    int32_t lastDraw() const { return i; }

    // What passing the gate does: the first set flag in the order the crowd applies them.
    enum class Effect { None, Add, Subtract, Multiply, Divide };
    Effect effect() const {
        if (plus_b) return Effect::Add;
        if (minus_b) return Effect::Subtract;
        if (multiplay_b) return Effect::Multiply;
        if (devide_b) return Effect::Divide;
        return Effect::None;
    }

private:
    int32_t i = 0;
};

}  // namespace crowdrun
