// The UI font atlas: built without a window, it must hold a glyph for every character of
// every text the game can show, and stay small.
#include "platform/desktop/game_fonts.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/glyph_text.h"

namespace crowdrun {
namespace {

namespace fs = std::filesystem;

fs::path SourceRoot() {
    return fs::path(CROWDRUN_TESTS_DIR).parent_path();
}

fs::path AssetsRoot() {
    if (const char* env = std::getenv("CROWDRUN_ASSETS"); env && *env) return env;
    return SourceRoot() / "assets";
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The folders whose code holds texts the game shows.
constexpr const char* kCodeDirs[] = {"core", "gameplay", "meta", "sdk", "ui", "app", "platform/ui"};

// What the build bakes into the game: the characters of the code (the font's caller passes
// them in; the baking itself is checked with the app).
std::vector<uint32_t> CodeCodepoints() {
    CodepointSet set;
    for (const char* dir : kCodeDirs)
        AddCodeFolderCodepoints((SourceRoot() / dir).string(), set, nullptr);
    return std::vector<uint32_t>(set.begin(), set.end());
}

// A second, plain reading of the game's texts, so a fault in the scanner cannot hide here:
// every string of every JSON asset, every .txt line, every non-ASCII character of the code.
void AddAll(const nlohmann::json& j, std::u32string& out);

void AddUtf8(const std::string& s, std::u32string& out) {
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < len && i + size_t(k) < s.size(); ++k)
            c = (c << 6) | (s[i + size_t(k)] & 0x3F);
        out.push_back(c);
        i += size_t(len);
    }
}

void AddAll(const nlohmann::json& j, std::u32string& out) {
    if (j.is_string()) AddUtf8(j.get<std::string>(), out);
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) AddAll(it.value(), out);
    if (j.is_array())
        for (const auto& e : j) AddAll(e, out);
}

std::set<char32_t> GameTexts() {
    std::u32string all;
    for (const auto& e : fs::recursive_directory_iterator(AssetsRoot())) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (ext == ".json") {
            const std::string text = ReadFile(e.path());
            auto j = nlohmann::json::parse(text, nullptr, false, /*ignore_comments=*/true);
            if (!j.is_discarded()) AddAll(j, all);
        } else if (ext == ".txt") {
            AddUtf8(ReadFile(e.path()), all);
        }
    }
    for (const char* dir : kCodeDirs) {
        const fs::path d = SourceRoot() / dir;
        for (const auto& e : fs::recursive_directory_iterator(d)) {
            const std::string ext = e.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            std::u32string code;
            AddUtf8(ReadFile(e.path()), code);
            for (char32_t c : code)
                if (c >= 0x80) all.push_back(c);
        }
    }
    std::set<char32_t> chars;
    for (char32_t c : all)
        if (c >= 0x20 && c != 0x7F) chars.insert(c);
    return chars;
}

std::string Hex(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(c));
    return buf;
}

class FontAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        IMGUI_CHECKVERSION();
        ctx_ = ImGui::CreateContext();
    }
    void TearDown() override { ImGui::DestroyContext(ctx_); }
    ImFontAtlas& atlas() { return *ImGui::GetIO().Fonts; }
    ImGuiContext* ctx_ = nullptr;
};

TEST_F(FontAtlasTest, EveryCharacterOfTheGameTextsHasAGlyph) {
    ASSERT_FALSE(FindCjkFontFile().empty()) << "no CJK font installed (fonts-wqy-microhei)";
    const std::set<char32_t> texts = GameTexts();
    ASSERT_GT(texts.size(), 95u) << "found no game text beyond ASCII under " << AssetsRoot();

    GameFonts fonts;
    const std::vector<uint32_t> code = CodeCodepoints();
    ASSERT_TRUE(fonts.Build(atlas(), GameTextCodepoints(AssetsRoot().string(), code)));
    ASSERT_TRUE(fonts.cjk());
    std::string missing;
    for (char32_t c : texts) {
        const bool inBmp = c <= 0xFFFF;
        for (ImFont* f : {fonts.small(), fonts.large()})
            if (!inBmp || !f->FindGlyphNoFallback(ImWchar(c))) {
                missing += " " + Hex(c);
                break;
            }
    }
    EXPECT_EQ(missing, "") << "characters of game texts without a glyph in the atlas";
    EXPECT_TRUE(fonts.missing().empty());
    std::printf("atlas %dx%d for %zu characters from %s\n", atlas().TexWidth, atlas().TexHeight,
                texts.size(), fonts.fontFile().c_str());
    // The full CJK range makes 4096 x 16384; the game's own characters fit far below that.
    EXPECT_LE(atlas().TexWidth, 4096);
    EXPECT_LE(atlas().TexHeight, 4096);
}

TEST_F(FontAtlasTest, CharactersOutsideTheCommonSetComeFromTheAssetsInUse) {
    // 帧 and 阱 are missing from ImGui's "Chinese simplified common" range.
    const fs::path dir =
        fs::temp_directory_path() / ("crowdrun_glyphs_" + std::to_string(::getpid()));
    fs::create_directories(dir / "texts");
    std::ofstream(dir / "texts" / "hud.txt") << "帧率\n";
    std::ofstream(dir / "level.json") << R"({"label": "\u9631"})";  // 阱, escaped

    GameFonts fonts;
    ASSERT_TRUE(fonts.Build(atlas(), GameTextCodepoints(dir.string(), {})));
    fs::remove_all(dir);
    ASSERT_TRUE(fonts.cjk());
    for (char32_t c : {U'帧', U'率', U'阱'})
        EXPECT_NE(fonts.large()->FindGlyphNoFallback(ImWchar(c)), nullptr) << Hex(c);
    // Nothing asked for it and it is not in the game: it stays out of the atlas.
    EXPECT_EQ(fonts.large()->FindGlyphNoFallback(ImWchar(U'龘')), nullptr);
}

// What the player types is shown as typed: characters no game text uses get their glyphs on
// the next rebuild, which the session runs before drawing a frame that shows them.
TEST_F(FontAtlasTest, TypedCharactersBeyondTheGameTextsGetGlyphsOnDemand) {
    GameFonts fonts;
    const std::vector<uint32_t> code = CodeCodepoints();
    ASSERT_TRUE(fonts.Build(atlas(), GameTextCodepoints(AssetsRoot().string(), code)));
    ASSERT_TRUE(fonts.cjk());
    // A name and a feedback no game text holds.
    const std::string typed = "龘龍 张伟：游戏很好玩，鑫淼焱垚";
    CodepointSet asked;
    AddUtf8Codepoints(typed, asked);
    int absent = 0;
    for (char32_t c : asked)
        if (c > 0x7F && !fonts.large()->FindGlyphNoFallback(ImWchar(c))) ++absent;
    ASSERT_GT(absent, 0) << "the case needs characters the atlas lacks";

    fonts.Want(typed);
    ASSERT_TRUE(fonts.wanting());
    ASSERT_TRUE(fonts.RebuildIfWanted(atlas()));
    for (char32_t c : asked)
        for (ImFont* f : {fonts.small(), fonts.large()})
            EXPECT_NE(f->FindGlyphNoFallback(ImWchar(c)), nullptr) << Hex(c);
    // Once there, nothing more is wanted; the game's own texts are still all there.
    fonts.Want(typed);
    EXPECT_FALSE(fonts.wanting());
    for (char32_t c : GameTexts())
        if (c <= 0xFFFF) {
            EXPECT_NE(fonts.large()->FindGlyphNoFallback(ImWchar(c)), nullptr) << Hex(c);
        }
    // A character the face has no glyph for is not asked for again and again.
    fonts.Want("\xEE\x80\x80");  // U+E000, private use
    if (fonts.wanting()) {
        fonts.RebuildIfWanted(atlas());
        fonts.Want("\xEE\x80\x80");
        EXPECT_FALSE(fonts.wanting());
    }
}

}  // namespace
}  // namespace crowdrun
