/*
 * Exercises materials in two settings: shared between renderers, and loaded from JSON files by
 * name. The sharing tests start from two renderers that use one registered material, then check
 * when an edit reaches both and when material() or materials() splits off a private copy. The file
 * tests write JSON into a temporary asset folder, load it through the registry and check either
 * the parsed fields or the error text. Component registration runs before the first load or
 * renderer in each of these tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/render/render_components.h"
#include "tests/platform/render/temp_assets.h"
#include "tests/support/engine_test.h"

namespace crowdrun {
namespace {

// The registry and the returned reference share one Material object, so an edit through either is
// seen by the other. The reference takes its name from the registered asset.
AssetRef<Material> MakeMaterial(const std::string& name, Color c) {
    auto m = std::make_shared<Material>(c);
    AssetRegistry::Add(Material::kAssetKind, name, m);
    return AssetRef<Material>(m);
}

// Both renderers start with the same skin in their only slot, so a pointer that differs from
// skin.Get() shows that a private copy was made.
class MaterialSharing : public EngineTest {
protected:
    void SetUp() override {
        RegisterRenderComponents();
        skin = MakeMaterial("test-skin", Color{1, 0, 0, 1});
        a = GameObject::Create("a")->AddComponent<SkinnedMeshRenderer>();
        b = GameObject::Create("b")->AddComponent<SkinnedMeshRenderer>();
        a->SetMaterials({skin});
        b->SetMaterials({skin});
    }

    AssetRef<Material> skin;
    SkinnedMeshRenderer* a = nullptr;
    SkinnedMeshRenderer* b = nullptr;
};

TEST_F(MaterialSharing, ChangingASharedMaterialChangesEveryUser) {
    // A reference made from an asset takes the asset's name.
    EXPECT_EQ(skin.Name(), "test-skin");
    // sharedMaterial() hands out the common object without copying it, so these two writes must
    // show up through b and through skin.
    a->sharedMaterial()->SetColor(Color{0, 1, 0, 1});
    a->sharedMaterial()->SetMainTextureOffset({0.25f, 0});
    EXPECT_EQ(b->sharedMaterial(), a->sharedMaterial());
    EXPECT_EQ(b->sharedMaterial()->color(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(skin->mainTextureOffset(), (Vec2{0.25f, 0}));
}

// The first material() call copies the shared material and puts the copy into the slot, which is
// why sharedMaterial() returns the copy from then on.
TEST_F(MaterialSharing, MaterialGivesOneRendererItsOwnCopy) {
    Material* own = a->material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, skin.Get());
    EXPECT_EQ(own->color(), skin->color());
    EXPECT_EQ(own->Name(), "test-skin (Instance)");
    // Later accesses keep the same copy.
    EXPECT_EQ(a->material(), own);
    EXPECT_EQ(a->sharedMaterial(), own);

    // Edits to the copy must stay with renderer a: the skin keeps its zero offset and b still sees
    // red.
    own->SetMainTextureOffset({0.5f, 0});
    own->SetColor(Color::Black());
    EXPECT_EQ(skin->mainTextureOffset(), (Vec2{0, 0}));
    EXPECT_EQ(b->sharedMaterial()->color(), (Color{1, 0, 0, 1}));

    // Assigning a material again makes the renderer a plain user of it.
    a->SetMaterial(skin);
    // This check has to come before the next one, because calling material() there puts a new copy
    // into the slot.
    EXPECT_EQ(a->sharedMaterial(), skin.Get());
    EXPECT_NE(a->material(), skin.Get());
}

// materials() copies slot by slot and remembers what it has copied. Slot 0 is the slot material()
// uses, so both calls return the same copy, while b keeps its own list of one.
TEST_F(MaterialSharing, MaterialsCopiesEverySlotOnce) {
    auto second = MakeMaterial("test-second", Color::White());
    a->SetSharedMaterials({skin, second});
    const auto& own = a->materials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NE(own[0].Get(), skin.Get());
    EXPECT_NE(own[1].Get(), second.Get());
    Material* first = own[0].Get();
    EXPECT_EQ(a->materials()[0].Get(), first);
    EXPECT_EQ(a->material(), first);
    EXPECT_EQ(b->sharedMaterials().size(), 1u);

    // An empty list is allowed; with no first slot, both accessors return null.
    a->SetSharedMaterials({});
    EXPECT_EQ(a->material(), nullptr);
    EXPECT_EQ(a->sharedMaterial(), nullptr);
}

TEST_F(MaterialSharing, SlotsPastTheSixtyFourthAreCopiedOnceToo) {
    // The first 64 slots keep their flags inline, later ones beside the renderer.
    std::vector<AssetRef<Material>> many(70, skin);
    // All 70 slots hold the same skin, yet each slot is tracked by itself. Indices 63 and 64 sit
    // on either side of the inline limit, and 0 and 69 are the two ends.
    a->SetSharedMaterials(many);
    std::vector<Material*> first;
    for (const auto& m : a->materials()) first.push_back(m.Get());
    for (size_t i : {size_t{0}, size_t{63}, size_t{64}, size_t{69}}) {
        EXPECT_NE(first[i], skin.Get()) << i;
        EXPECT_EQ(a->materials()[i].Get(), first[i]) << i;
    }
    // Replacing the list forgets the copies, so a new list is copied afresh.
    a->SetSharedMaterials(many);
    EXPECT_EQ(a->sharedMaterials()[69].Get(), skin.Get());
    EXPECT_NE(a->materials()[69].Get(), skin.Get());
    EXPECT_NE(a->materials()[69].Get(), first[69]);
}

TEST_F(MaterialSharing, CopiesOfAnObjectShareItsMaterials) {
    auto* copy = Instantiate(a->gameObject())->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->sharedMaterial(), skin.Get());
    // A copy made from an object with its own material makes its own again on access.
    Material* own = a->material();
    // The slot of a now holds its private copy, and Instantiate passes that on as an ordinary
    // shared material. The mark that says "already copied" does not travel with it, so copy2
    // copies again instead of editing the material of a.
    auto* copy2 = Instantiate(a->gameObject())->GetComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(copy2->sharedMaterial(), own);
    EXPECT_NE(copy2->material(), own);
}

TEST(MaterialFiles, LoadColourShaderTextureAndOffsets) {
    RegisterRenderComponents();
    TempAssets assets;
    // The asset name is the file name under materials/ without .json, and it may contain a space.
    // Colours are hex bytes divided by 255: the green byte 80 is 128, giving about 0.502, and the
    // emission blue byte 30 is 48, giving about 0.188.
    assets.Write("materials/Skin 3.json",
                 R"({"color": "#ff8000", "shader": "Transparent", "texture": "stripes",
                     "offset": [0.5, 0], "scale": [2, 1], "emission": "#102030"})");
    assets.Write("materials/plain.json", "{}");

    auto skin = AssetRef<Material>::Load("Skin 3");
    ASSERT_TRUE(skin);
    EXPECT_NEAR(skin->color().g, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(skin->shader(), MaterialShader::Transparent);
    ASSERT_TRUE(skin->mainTexture());
    EXPECT_EQ(skin->mainTexture()->Name(), "stripes");
    EXPECT_EQ(skin->mainTextureOffset(), (Vec2{0.5f, 0}));
    EXPECT_EQ(skin->mainTextureScale(), (Vec2{2, 1}));
    EXPECT_NEAR(skin->emission().b, 48.0f / 255.0f, 1e-6f);
    // The registry caches: every user gets the same material.
    EXPECT_EQ(AssetRef<Material>::Load("Skin 3").Get(), skin.Get());

    // An empty object is a valid material: the fields left out fall back to white, opaque and no
    // texture.
    auto plain = AssetRef<Material>::Load("plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->color(), Color::White());
    EXPECT_EQ(plain->shader(), MaterialShader::Opaque);
    EXPECT_FALSE(plain->mainTexture());
}

TEST(MaterialFiles, BadFilesAreClearLoadErrors) {
    RegisterRenderComponents();
    TempAssets assets;
    // The expect text is a piece of the error message, not the whole of it.
    struct Case {
        const char* name;
        const char* text;  // null: no file
        const char* expect;
    };
    const Case cases[] = {
        {"missing", nullptr, "cannot read"},
        {"notjson", "{color: red", "materials/notjson.json: malformed JSON: parse error at line 1"},
        {"array", "[1, 2]", "materials/array.json: expected a JSON object"},
        {"badcolor", R"({"color": "red"})", "\"color\""},
        {"badshader", R"({"shader": "glossy"})", "\"shader\""},
        {"badoffset", R"({"offset": [1]})", "\"offset\""},
        {"notexture", R"({"texture": "no-such-texture"})", "no-such-texture"},
        {"../escape", nullptr, "not a valid asset name"},
        {"/etc/passwd", nullptr, "not a valid asset name"},
    };
    // Cases with null text get no file, so "missing" reaches the read error, and the two path-like
    // names must be refused for the name itself.
    for (const Case& c : cases)
        if (c.text) assets.Write(std::string("materials/") + c.name + ".json", c.text);
    // Each bad asset must yield null plus a message that holds both the reason and the asset name.
    // In the texture case the reason is the name of the texture, so a material fails to load when
    // its texture does.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AssetRegistry::Find(Material::kAssetKind, c.name, &error), nullptr) << c.name;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.name), std::string::npos) << c.name << ": " << error;
    }
}

// Spaces, brackets, inner dots and single slashes between parts are accepted. Empty names, empty
// parts, ".." parts, a leading or trailing slash, backslashes, colons and line breaks are refused.
TEST(AssetNames, OnlyPlainRelativeNamesAreSafe) {
    for (const char* ok : {"skin", "Skin 3", "bg/road_01", "a.b", "mat (1)"})
        EXPECT_TRUE(IsSafeAssetName(ok)) << ok;
    for (const char* bad :
         {"", "..", "../x", "a/../b", "/abs", "a//b", "a/", "x\\y", "c:x", "a\nb"})
        EXPECT_FALSE(IsSafeAssetName(bad)) << bad;
}

}  // namespace
}  // namespace crowdrun
