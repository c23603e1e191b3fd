/*
 * Fills the static texts and heights for one publisher's set, reading each text whole through
 * LoadText. A text that cannot be read ends up empty, while the heights are set regardless.
 */
#include "ui/privacy_policy_tool.h"

#include <fstream>
#include <sstream>

#include "platform/log/log.h"
#include "platform/scene/asset.h"

namespace crowdrun {

std::string PrivacyPolicyTool::LoadText(const std::string& name) {
    const std::string path = AssetRegistry::AssetsRoot() + "/texts/" + name + ".txt";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("text resource \"" + name + "\" cannot be read: " + path);
        return {};
    }
    std::ostringstream content;
    content << in.rdbuf();
    std::string text = content.str();
    // rfind with position 0 can match only at the very start, so the three mark bytes are cut
    // there and the same bytes further in stay.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return text;
}

void PrivacyPolicyTool::LoadBrisaContent() {
    PrivacyPolicyContent = LoadText("隐私政策_Brisa");
    UserAgreementContent = LoadText("用户协议_Brisa");
    UserAgreementHeight = 28000;
    PrivacyPolicyHeight = 31000;
}

void PrivacyPolicyTool::LoadTolanContent() {
    PrivacyPolicyContent = LoadText("隐私政策_Tolan");
    UserAgreementContent = LoadText("用户协议_Tolan");
    UserAgreementHeight = 16100;
    PrivacyPolicyHeight = 3300;
}

void PrivacyPolicyTool::LoadUserAgreement() {
    LoadBrisaContent();
}

}  // namespace crowdrun
