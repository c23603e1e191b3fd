/*
 * Exercises the identity number check twice over: as a bare component and as the screen a player
 * reaches from the settings panel. The first four tests type into one Text, call the verification
 * directly and read the verdict from another Text, so they need no frame. They cover the length
 * rule, the check character, the log lines and the colours. The last test goes through the placed
 * level UI, tapping buttons by path, and ends by looking into the saved settings file for the
 * number that was typed.
 */
#include "ui/id_card.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/ui/ui_shell_fixture.h"

namespace crowdrun {
namespace {

// Check characters worked out by hand from the GB 11643 weights: the first seventeen digits
// of each leave the remainder named.
constexpr const char* kRemainder2 = "11010519491231002";  // X
constexpr const char* kRemainder0 = "44030419900101108";  // 1
constexpr const char* kRemainder1 = "32010219851212345";  // 0
// Worked through: the weighted digits add up to 269, and 269 = 24 * 11 + 5, hence remainder 5 and
// check character 7.
constexpr const char* kRemainder5 = "51010419780605432";  // 7

// Holds the smallest working check: one Text for the typed number and one for the verdict. gtest
// constructs the fixture anew for each test, so no verdict or colour carries over.
class IdCardTest : public UiShellTest {
protected:
    IdCardTest() {
        GameObject* go = GameObject::Create("RealName");
        GameObject* input = GameObject::Create("Input", &go->transform());
        GameObject* output = GameObject::Create("Output", &go->transform());
        check = go->AddComponent<IdCard>();
        check->Input = input->AddComponent<Text>();
        check->Output = output->AddComponent<Text>();
    }
    // The verdict, colour and log lines stay behind after the call, so callers may drop the return
    // value and inspect those instead.
    std::string Verdict(const std::string& typed) {
        check->Input->SetText(typed);
        check->Verification();
        return check->Output->text();
    }
    IdCard* check = nullptr;
};

TEST_F(IdCardTest, VerdictsFollowTheLengthAndTheCheckCharacter) {
    const std::string wrongLength = IdCard::kWrongLength, passed = IdCard::kPassed,
                      invalid = IdCard::kInvalid;
    const std::string r2 = kRemainder2, r0 = kRemainder0, r1 = kRemainder1, r5 = kRemainder5;
    // The last row is 20 bytes long in UTF-8 but 18 characters, and it must come out invalid
    // rather than wrong in length. That pins the length to characters, not bytes.
    struct Case {
        std::string typed;
        std::string verdict;
    } cases[] = {
        {"", wrongLength},
        {r5 + "7" + "1", wrongLength},  // 19 characters: the same wording
        {r5, wrongLength},              // 17
        {" " + r5 + "7", wrongLength},  // nothing is trimmed: a space counts
        {r2 + "X", passed},
        {r2 + "x", passed},
        {r2 + "2", invalid},
        {r2 + "0", invalid},
        {r0 + "1", passed},
        {r0 + "0", invalid},
        {r0 + "X", invalid},
        {r1 + "0", passed},
        {r1 + "1", invalid},
        {r5 + "7", passed},
        {r5 + "8", invalid},
        {"5101041978060543A7", invalid},  // a letter where a digit belongs
        {r5 + " ", invalid},              // 18 characters, last not a digit
        {r5 + "号", invalid},             // 18 characters, one of them not ASCII
    };
    for (const auto& c : cases) EXPECT_EQ(Verdict(c.typed), c.verdict) << "\"" << c.typed << "\"";
}

TEST_F(IdCardTest, ChangingAnyOfTheFirstSeventeenDigitsOfAValidNumberFailsIt) {
    const std::string valid = std::string(kRemainder5) + "7";
    ASSERT_EQ(Verdict(valid), IdCard::kPassed);
    for (size_t i = 0; i < 17; ++i) {
        std::string changed = valid;
        // One step up adds the digit's weight to the sum, and 9 to 0 takes away nine times the
        // weight. No weight is a multiple of 11, so the remainder moves every time and the old
        // check character 7 can no longer fit.
        changed[i] = changed[i] == '9' ? '0' : static_cast<char>(changed[i] + 1);
        EXPECT_EQ(Verdict(changed), IdCard::kInvalid) << "digit " << i + 1;
    }
}

TEST_F(IdCardTest, TheLogGetsTheVerdictAndTheCheckCharacterButNeverTheNumber) {
    const std::string numbers[] = {std::string(kRemainder2) + "X", std::string(kRemainder2) + "5",
                                   std::string(kRemainder0) + "1", "5101041978060543A7"};
    for (const auto& n : numbers) Verdict(n);
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) lines.push_back(line.text);
    // Only remainder 2 logs the expected character, and a wrong one typed there is logged after
    // it, so the second number yields three lines and the third just its verdict. The comparison
    // is exact: an extra line from anywhere fails it.
    const std::vector<std::string> expected = {
        "最后一位数是X",
        "身份证合法，已经通过验证",  // remainder 2, X typed
        "最后一位数是X",
        "5",
        "身份证填写错误",            // remainder 2, 5 typed
        "身份证合法，已经通过验证",  // remainder 0, 1 typed
        "身份证填写错误",            // a letter among the digits
    };
    EXPECT_EQ(lines, expected);
    for (const auto& line : lines)
        for (const auto& n : numbers)
            for (size_t i = 0; i + 4 <= n.size(); ++i)
                EXPECT_EQ(line.find(n.substr(i, 4)), std::string::npos) << line;
}

TEST_F(IdCardTest, APassShowsInTheSuccessColourAFailInTheErrorColour) {
    ASSERT_EQ(Verdict(std::string(kRemainder5) + "7"), IdCard::kPassed);
    EXPECT_EQ(check->Output->color(), check->passColor);
    for (const std::string& typed : {std::string(kRemainder5) + "8", std::string("123")}) {
        Verdict(typed);
        EXPECT_EQ(check->Output->color(), check->failColor) << typed;
    }
    // Without this, two equal colours would let the checks above pass and prove nothing.
    EXPECT_NE(check->passColor, check->failColor);
}

TEST_F(IdCardTest, RealNameScreenOpensFromTheSettingsPanelChecksAndCloses) {
    Place("shell_level_ui");
    engine.RunFrame(0.02f);
    ASSERT_TRUE(Tap("BtnSetting"));
    engine.RunFrame(0.02f);
    ASSERT_TRUE(Tap("RealNameButton"));
    ASSERT_TRUE(Shown("IdCardPanel"));
    engine.RunFrame(0.02f);

    ASSERT_TRUE(
        UiSystem::SetTextByPath("IdCardPanel/Window/IdInput", std::string(kRemainder2) + "X"));
    ASSERT_TRUE(Tap("IdCardPanel/Window/CheckButton"));
    EXPECT_EQ(UiSystem::GetTextByPath("IdCardPanel/Window/Output"), IdCard::kPassed);
    ASSERT_TRUE(UiSystem::SetTextByPath("IdCardPanel/Window/IdInput", "123"));
    ASSERT_TRUE(Tap("IdCardPanel/Window/CheckButton"));
    EXPECT_EQ(UiSystem::GetTextByPath("IdCardPanel/Window/Output"), IdCard::kWrongLength);
    EXPECT_EQ(UiSystem::GetTextByPath("IdCardPanel/Window/Notice")->find("\\n"), std::string::npos);

    // The log has to exist before the tap, since closing raises the helper event at once.
    EventLog helper({ClientEventType::ShowHelperPanel});
    ASSERT_TRUE(Tap("IdCardPanel/Window/CloseButton"));
    EXPECT_FALSE(Shown("IdCardPanel"));
    EXPECT_EQ(helper.seen.size(), 1u);
    EXPECT_TRUE(Shown("SettingPanel"));
    // Nothing of the number reaches the settings store on disk.
    Prefs::SetInt("GameCoin", 5);
    ASSERT_TRUE(Prefs::Save());
    std::ifstream file(prefs.dir() + "/settings.db", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // An empty or missing file would make the search below succeed for the wrong reason; the coin
    // value stored above gives the file some content.
    ASSERT_FALSE(bytes.empty());
    // Searching for the first seventeen digits also finds a number stored without its check
    // character.
    EXPECT_EQ(bytes.find(kRemainder2), std::string::npos);
}

}  // namespace
}  // namespace crowdrun
