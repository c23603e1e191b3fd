/*
 * Collects the Unicode code points that occur in asset and source files. The two folder functions
 * walk a directory tree, pick files by extension and pass their text to a JSON, plain-text or
 * source scanner, all of which rely on the same UTF-8 decoder. Results are added to the caller's
 * set without clearing it, so several folders can share one set. Problems are appended as lines of
 * text when the caller supplies a string, and an unreadable or malformed file does not stop the
 * walk.
 */
#include "platform/ui/glyph_text.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/scene/json_text.h"

namespace crowdrun {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes unchanged. An empty file succeeds with an empty string, since the
// failed insertion marks s, not in.
bool ReadWhole(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return !in.bad();
}

void AddStrings(const nlohmann::json& j, CodepointSet& out) {
    if (j.is_string()) {
        AddUtf8Codepoints(j.get_ref<const std::string&>(), out);
    } else if (j.is_object()) {
        // Keys count as text too; numbers, booleans and nulls add nothing.
        for (auto it = j.begin(); it != j.end(); ++it) {
            AddUtf8Codepoints(it.key(), out);
            AddStrings(it.value(), out);
        }
    } else if (j.is_array()) {
        for (const auto& e : j) AddStrings(e, out);
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

template <class Fn>
void WalkFiles(const std::string& dir, std::string* problems, Fn&& fn) {
    // The error_code overloads report failures without throwing. A directory that cannot be opened
    // yields one problem line and no calls to fn.
    std::error_code ec;
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        if (problems) *problems += dir + ": " + ec.message() + "\n";
        return;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (it->is_regular_file(ec)) fn(it->path());
    }
}

}  // namespace

bool AddUtf8Codepoints(std::string_view s, CodepointSet& out) {
    bool clean = true;
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the sequence length; a stray continuation byte gets 0.
        int len = b < 0x80           ? 1
                  : (b >> 5) == 0x6  ? 2
                  : (b >> 4) == 0xE  ? 3
                  : (b >> 3) == 0x1E ? 4
                                     : 0;
        // A bad lead or a sequence cut off by the end of the text skips one byte, so decoding
        // resumes at the next valid character.
        if (len == 0 || i + size_t(len) > s.size()) {
            clean = false;
            ++i;
            continue;
        }
        // Keeps the lead byte's payload; each continuation adds six bits. E2 82 AC goes 0x2, 0x82,
        // 0x20AC.
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms and surrogates are as malformed as a broken sequence.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum 0x80, so it is rejected.
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            clean = false;
            ++i;
            continue;
        }
        out.insert(cp);
        i += size_t(len);
    }
    return clean;
}

bool AddJsonStringCodepoints(std::string_view json, const std::string& label, CodepointSet& out,
                             std::string& error) {
    nlohmann::json j;
    // A parse failure leaves out untouched.
    if (!ParseJsonText(json, label, j, error)) return false;
    AddStrings(j, out);
    return true;
}

void AddSourceCodepoints(std::string_view src, CodepointSet& out) {
    CodepointSet raw;
    AddUtf8Codepoints(src, raw);
    // ASCII is dropped because source syntax is full of it; non-ASCII characters count even inside
    // comments.
    for (char32_t c : raw)
        if (c >= 0x80) out.insert(c);
    for (size_t i = 0; i + 1 < src.size(); ++i) {
        if (src[i] != '\\' || (src[i + 1] != 'u' && src[i + 1] != 'U')) continue;
        const size_t digits = src[i + 1] == 'u' ? 4 : 8;
        if (i + 2 + digits > src.size()) break;
        char32_t cp = 0;
        bool ok = true;
        for (size_t k = 0; k < digits && ok; ++k) {
            const int v = HexValue(src[i + 2 + k]);
            ok = v >= 0;
            // Eight hex digits exactly fill 32 bits, so the shift loses nothing. A non-hex digit
            // adds 0 and ends the loop through ok.
            cp = (cp << 4) | char32_t(v < 0 ? 0 : v);
        }
        if (ok && cp >= 0x80 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) out.insert(cp);
    }
}

void AddAssetFolderCodepoints(const std::string& dir, CodepointSet& out, std::string* problems) {
    WalkFiles(dir, problems, [&](const fs::path& p) {
        const std::string ext = p.extension().string();
        if (ext != ".json" && ext != ".txt") return;
        std::string text;
        if (!ReadWhole(p, text)) {
            if (problems) *problems += p.string() + ": cannot be read\n";
            return;
        }
        if (ext == ".txt") {
            // Valid characters are kept even when the file is reported as malformed.
            if (!AddUtf8Codepoints(text, out) && problems)
                *problems += p.string() + ": not valid UTF-8\n";
            return;
        }
        std::string error;
        if (!AddJsonStringCodepoints(text, p.string(), out, error)) {
            // Still worth its characters: a broken file may yet be fixed before it is shown.
            AddUtf8Codepoints(text, out);
            if (problems) *problems += error + "\n";
        }
    });
}

void AddCodeFolderCodepoints(const std::string& dir, CodepointSet& out, std::string* problems) {
    WalkFiles(dir, problems, [&](const fs::path& p) {
        const std::string ext = p.extension().string();
        if (ext != ".cpp" && ext != ".h") return;
        std::string text;
        if (!ReadWhole(p, text)) {
            if (problems) *problems += p.string() + ": cannot be read\n";
            return;
        }
        // Malformed UTF-8 in source files is skipped without a problem line.
        AddSourceCodepoints(text, out);
    });
}

}  // namespace crowdrun
