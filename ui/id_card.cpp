/*
 * Judges the number typed into a text and shows a verdict. Verification copies the text into ID,
 * Resolution makes a weighted sum of the first 17 characters, and Judge compares the last one with
 * the character that sum calls for. Resolution depends on ID being filled; run by itself after the
 * clear, it finds an empty string and reports an invalid number.
 */
#include "ui/id_card.h"

#include <array>

#include "platform/log/log.h"
#include "platform/scene/methods.h"
#include "platform/ui/utf8.h"

namespace crowdrun {
namespace {

constexpr size_t kLength = 18;
constexpr std::array<int, 17> kWeights = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
constexpr char kCheckCharacters[] = "10X98765432";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void IdCard::DeclareMethods(MethodTable& t) {
    t.Add<&IdCard::Verification>("Verification");
    t.Add<&IdCard::Resolution>("Resolution");
}

char IdCard::CheckCharacter(int weightedSum) {
    // The remainder is an index into the table: 189 leaves 2 and gives 'X', 190 leaves 3 and gives
    // '9'. In C++ a negative sum leaves a negative remainder, so -1 is moved to 10 and gives '2'
    // instead of reading before the table.
    int r = weightedSum % 11;
    if (r < 0) r += 11;
    return kCheckCharacters[r];
}

void IdCard::Show(const char* message, bool passed) {
    if (!Output) return;
    Output->SetText(message);
    Output->SetColor(passed ? passColor : failColor);
}

void IdCard::Verification() {
    ID = Input ? Input->text() : std::string();
    if (CountCodePoints(ID) == kLength) {
        Resolution();
    } else {
        Show(kWrongLength, false);
    }
    ID.clear();
}

void IdCard::Resolution() {
    // Eighteen characters of which one is not ASCII cannot hold the digits the check needs.
    bool digits = ID.size() == kLength;
    int sum = 0;
    for (size_t i = 0; digits && i < kWeights.size(); ++i) {
        if (!IsDigit(ID[i])) {
            digits = false;
            break;
        }
        sum += (ID[i] - '0') * kWeights[i];
    }
    if (!digits) {
        Log::Info("身份证填写错误");
        Show(kInvalid, false);
        return;
    }
    // The byte length was checked above, so this is exactly one character.
    Judge(sum, ID.substr(kLength - 1));
}

void IdCard::Judge(int allNum, std::string LastNum) {
    const char expected = CheckCharacter(allNum);
    bool valid = false;
    if (expected == 'X') {
        Log::Info("最后一位数是X");
        valid = LastNum == "X" || LastNum == "x";
        // One check character is not the number: it may go to the log.
        if (!valid) Log::Info(LastNum);
    } else {
        valid = LastNum.size() == 1 && IsDigit(LastNum[0]) && LastNum[0] == expected;
    }
    Log::Info(valid ? "身份证合法，已经通过验证" : "身份证填写错误");
    Show(valid ? kPassed : kInvalid, valid);
}

}  // namespace crowdrun
