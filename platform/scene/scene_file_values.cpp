/*
 * Turns parsed JSON values into the integers, floats, vectors and colors that component fields
 * hold. A reader returns true with its result in out, or false with a reason in why that names no
 * file or object. Vectors and array colors pass through ReadNumbers and then ReadFloat, so the
 * float limits hold for their parts too, and a reason gains the element's index on the way up. No
 * state is kept between calls.
 */
#include "platform/scene/scene_file_values.h"

#include <cctype>
#include <cfloat>
#include <cmath>

namespace crowdrun::scene_file_detail {

using nlohmann::json;

const char* JsonTypeName(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "bool";
        // The JSON library stores a parsed non-negative integer as unsigned and a negative one as
        // signed; both are "int" to a level author.
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "int";
        case json::value_t::number_float:
            return "float";
        case json::value_t::string:
            return "string";
        case json::value_t::array:
            return "array";
        case json::value_t::object:
            return "object";
        default:
            return "binary";
    }
}

std::string Got(const json& v) {
    return std::string("got ") + JsonTypeName(v);
}

// Null means the key is absent; a key that is present with JSON null gives a pointer to that null
// value. The pointer looks into object, so it lasts only while that member does.
const json* Member(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool OneOf(std::string_view key, std::initializer_list<std::string_view> keys) {
    for (std::string_view k : keys)
        if (k == key) return true;
    return false;
}

bool ReadInt(const json& v, int64_t lo, int64_t hi, const char* kind, int64_t& out,
             std::string& why) {
    if (!v.is_number_integer()) {
        why = std::string("expected ") + kind + ", " + Got(v);
        return false;
    }
    // Compared as uint64_t before the cast, so 18446744073709551615 is refused instead of wrapping
    // to -1.
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) {
            why = std::to_string(u) + " is out of range for " + kind;
            return false;
        }
        out = static_cast<int64_t>(u);
        return true;
    }
    out = v.get<int64_t>();
    if (out < lo || out > hi) {
        why = std::to_string(out) + " is out of range for " + kind;
        return false;
    }
    return true;
}

// Integers are accepted too, so 4 reads as 4.0. On failure out is left as it was.
bool ReadFloat(const json& v, float& out, std::string& why) {
    if (!v.is_number()) {
        why = "expected float, " + Got(v);
        return false;
    }
    double d = v.get<double>();
    // The range test must come before the cast: 1e39 is a finite double but exceeds FLT_MAX. NaN
    // compares false with everything, so it needs the isfinite test.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
        why = v.dump() + " is out of range for float";
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// Stops at the first bad element, so out may be partly written on failure; callers here read into
// a local array first. A string in second place gives "[1]: expected float, got string".
bool ReadNumbers(const json& v, float* out, size_t n, const char* shape, std::string& why) {
    if (!v.is_array()) {
        why = std::string("expected ") + shape + ", " + Got(v);
        return false;
    }
    if (v.size() != n) {
        why = std::string("expected ") + shape + ", got " + std::to_string(v.size()) +
              (v.size() == 1 ? " number" : " numbers");
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!ReadFloat(v[i], out[i], why)) {
            why = "[" + std::to_string(i) + "]: " + why;
            return false;
        }
    }
    return true;
}

bool ReadVec3(const json& v, Vec3& out, std::string& why) {
    float f[3];
    if (!ReadNumbers(v, f, 3, "[x, y, z]", why)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

bool IsHexColor(const std::string& s) {
    // Seven or nine characters are '#' plus six or eight digits. The size test comes first, so
    // s[0] is not read from an empty string.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

bool ReadColor(const json& v, Color& out, std::string& why) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (!IsHexColor(s) || !Color::FromHex(s.c_str(), out)) {
            why = "\"" + s + "\" is not a color (\"#rrggbb\" or \"#rrggbbaa\")";
            return false;
        }
        return true;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Alpha starts at 1, so [1, 0, 0] becomes opaque red; ReadNumbers overwrites only as many
        // entries as the array has.
        float f[4] = {1, 1, 1, 1};
        if (!ReadNumbers(v, f, v.size(), "[r, g, b, a]", why)) return false;
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }
    why = "expected \"#rrggbb[aa]\" or [r, g, b, a], " +
          (v.is_array() ? "got " + std::to_string(v.size()) + " numbers" : Got(v));
    return false;
}

}  // namespace crowdrun::scene_file_detail
