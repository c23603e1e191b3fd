#pragma once
// The one reader of the game's JSON files (scenes, prefabs, materials, the glyph scan), with
// one error format: "<label>: malformed JSON: parse error at line 3, column 7: ...".
// Comments are allowed: the files are hand-edited.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace crowdrun {

bool ParseJsonText(std::string_view text, const std::string& label, nlohmann::json& out,
                   std::string& error);

}  // namespace crowdrun
