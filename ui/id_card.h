#pragma once
// The real-name check of an 18-character resident identity number (GB 11643): only the length
// and the MOD 11-2 check character are tested, not the region or the birth date. Verification()
// is bound to the check button of the real-name screen.
//
// The number is personal data: it is never written to the log or stored. The log gets the
// verdict and, where the check character is X, "最后一位数是X" and, on a mismatch, the one
// character typed in its place; the number is dropped from memory once judged. The verdict
// shows in passColor when the check passes and in failColor otherwise.
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/graphic.h"

namespace crowdrun {

class IdCard : public Behaviour {
    CROWDRUN_COMPONENT(IdCard)
    static constexpr const char* kWrongLength = "身份证验证不通过，原因：身份证位数不够！";
    static constexpr const char* kPassed = "恭喜验证通过";
    static constexpr const char* kInvalid = "您的身份证号不码合法";

    void Fields(FieldVisitor& v) override {
        v("Output", Output);
        v("Input", Input);
        v("passColor", passColor);
        v("failColor", failColor);
    }

    // Where the verdict is shown.
    Ref<Text> Output;
    // The text holding the typed number (an input field's text component).
    Ref<Text> Input;
    // Both readable on a white window (contrast above 4.5:1).
    Color passColor{30 / 255.0f, 126 / 255.0f, 52 / 255.0f};  // #1e7e34
    Color failColor{198 / 255.0f, 40 / 255.0f, 40 / 255.0f};  // #c62828

    void DeclareMethods(MethodTable& t) override;

    // Reads Input; 18 characters (code points, spaces included, nothing trimmed) go on to the
    // check, any other length shows kWrongLength.
    void Verification();
    // Weighted sum of characters 1 to 17, then Judge with character 18. Characters that are
    // not decimal digits where digits belong make the number invalid.
    void Resolution();
    void Judge(int allNum, std::string LastNum);

    // The check character of GB 11643 for a weighted sum: '0'..'9' or 'X'.
    static char CheckCharacter(int weightedSum);

private:
    void Show(const char* message, bool passed);
    std::string ID;
};

}  // namespace crowdrun
