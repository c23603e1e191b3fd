#pragma once
// The game's user agreement and privacy policy, read from the text resources shipped in
// <assets>/texts/<name>.txt (UTF-8). Two publishers' sets exist, each with the heights of the
// two text areas that its texts need at the panels' font size:
//
//   loader            privacy policy     user agreement    agreement height  policy height
//   LoadBrisaContent  "隐私政策_Brisa"   "用户协议_Brisa"  28000             31000
//   LoadTolanContent  "隐私政策_Tolan"   "用户协议_Tolan"  16100             3300
//
// The game loads its set once at start-up with LoadUserAgreement(); the panels read the texts
// and heights each time they open. Until a loader runs the texts are empty and the heights 0.
#include <cstdint>
#include <string>

namespace crowdrun {

class PrivacyPolicyTool {
public:
    PrivacyPolicyTool() = delete;

    static inline std::string UserAgreementContent;
    static inline std::string PrivacyPolicyContent;
    static inline int32_t UserAgreementHeight = 0;
    static inline int32_t PrivacyPolicyHeight = 0;

    static void LoadBrisaContent();
    static void LoadTolanContent();
    // The set this game ships with.
    static void LoadUserAgreement();

    // The text resource `name` (without ".txt"); empty, with one error line, if it cannot be
    // read. A leading byte-order mark is dropped.
    static std::string LoadText(const std::string& name);
};

}  // namespace crowdrun
