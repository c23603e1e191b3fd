/*
 * Checks that the text of an event name constant equals its field name, and that
 * CustomeEventName::All lists the same names in the same order as the table here. Adding or moving
 * a constant means changing both lists together.
 */
#include "core/custome_event_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crowdrun {
namespace {

TEST(CustomeEventNameTest, EachValueIsItsFieldNameInDeclarationOrder) {
// The # operator turns the field's identifier into text, so the expected name is never typed
// twice: NAME(WinUI_Show) pairs "WinUI_Show" with the constant's value.
#define NAME(field) std::pair<std::string, std::string>(#field, CustomeEventName::field)
    const std::vector<std::pair<std::string, std::string>> fields = {
        NAME(MainUI_show),           NAME(FailureUI_Show),        NAME(WinUI_Show),
        NAME(MainUI_Start_Click),    NAME(MainUI_GameSel_Click),  NAME(promote_Vclick),
        NAME(video_promote_Vclick),  NAME(Achievement_mission1),  NAME(Achievement_mission3),
        NAME(Achievement_mission6),  NAME(Achievement_mission9),  NAME(Achievement_mission12),
        NAME(Achievement_mission15), NAME(Achievement_mission18), NAME(Achievement_mission21),
        NAME(Achievement_mission24), NAME(Achievement_mission27), NAME(Achievement_mission30),
        NAME(Achievement_mission35), NAME(Achievement_mission40), NAME(Achievement_mission45),
        NAME(Achievement_mission50), NAME(Achievement_mission55), NAME(Achievement_mission60),
    };
#undef NAME
    // Must stop the test on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(fields.size(), CustomeEventName::All.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].second, fields[i].first);
        EXPECT_EQ(std::string(CustomeEventName::All[i]), fields[i].first) << i;
    }
    // The odd one out keeps its lower-case "s".
    EXPECT_STREQ(CustomeEventName::MainUI_show, "MainUI_show");
}

}  // namespace
}  // namespace crowdrun
