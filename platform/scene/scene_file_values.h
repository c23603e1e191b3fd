#pragma once
// The value readers of the scene file reader (not for game code): JSON values to the kinds of
// component fields, each failing with the reason ("expected float, got string"). The format
// is described in scene_file.h.
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/math/vec.h"

namespace crowdrun::scene_file_detail {

// "null", "bool", "int", "float", "string", "array", "object".
const char* JsonTypeName(const nlohmann::json& v);
// "got <type>", for error lines.
std::string Got(const nlohmann::json& v);
// The member `key` of a JSON object, or null.
const nlohmann::json* Member(const nlohmann::json& object, const char* key);
bool OneOf(std::string_view key, std::initializer_list<std::string_view> keys);

// An integer in [lo, hi]; `kind` names the field kind in the reason.
bool ReadInt(const nlohmann::json& v, int64_t lo, int64_t hi, const char* kind, int64_t& out,
             std::string& why);
bool ReadFloat(const nlohmann::json& v, float& out, std::string& why);
// An array of exactly `n` numbers; `shape` ("[x, y, z]") names it in the reason.
bool ReadNumbers(const nlohmann::json& v, float* out, size_t n, const char* shape,
                 std::string& why);
bool ReadVec3(const nlohmann::json& v, Vec3& out, std::string& why);
bool IsHexColor(const std::string& s);
// "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a].
bool ReadColor(const nlohmann::json& v, Color& out, std::string& why);

}  // namespace crowdrun::scene_file_detail
