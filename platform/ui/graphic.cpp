/*
 * Sprite lookup by name, the fixing up of image and text fields at creation, and the loader behind
 * sprite names. SetSprite asks the asset registry for a name; the loader registered at the bottom
 * checks only the form of that name and returns an empty Sprite, so no picture is read here. Both
 * OnCreate methods check values that field loading wrote straight into the members, past the
 * setters.
 */
#include "platform/ui/graphic.h"

#include <cmath>

#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/rect_transform.h"

namespace crowdrun {

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

bool Image::SetSprite(const std::string& name) {
    if (name.empty()) {
        sprite_ = AssetRef<Sprite>();
        return true;
    }
    std::string error;
    auto asset = AssetRegistry::Find(Sprite::kAssetKind, name, &error);
    if (!asset) {
        Log::Error("Image on \"" + gameObject().name() + "\": no sprite \"" + name +
                   "\": " + error);
        return false;
    }
    sprite_.Set(name, std::move(asset));
    return true;
}

void Image::SetFillAmount(float amount) {
    // Not-a-number compares false with everything, so a clamp made of comparisons cannot be relied
    // on to remove it.
    fillAmount_ = std::isnan(amount) ? 0.0f : Clamp01(amount);
}

void Image::OnCreate() {
    const std::string& name = gameObject().name();
    CheckEnumField<ImageType>(type_, "Image", "type", name);
    CheckEnumField<FillMethod>(fillMethod_, "Image", "fillMethod", name);
    // Brings a loaded value into range: 1.7 becomes 1.
    SetFillAmount(fillAmount_);
}

void Text::OnCreate() {
    const std::string& name = gameObject().name();
    CheckEnumField<FontStyle>(fontStyle_, "Text", "fontStyle", name);
    CheckEnumField<TextAnchor>(alignment_, "Text", "alignment", name);
    CheckEnumField<HorizontalWrapMode>(horizontalOverflow_, "Text", "horizontalOverflow", name);
    CheckEnumField<VerticalWrapMode>(verticalOverflow_, "Text", "verticalOverflow", name);
    if (fontSize_ < 1) SetFontSize(fontSize_);
}

namespace {

bool PlainRelativeName(const std::string& name, std::string& error) {
    if (name.empty()) {
        error = "a sprite needs a name";
        return false;
    }
    if (name.front() == '/' || name.find('\\') != std::string::npos) {
        error = "sprite name \"" + name + "\" is not a plain relative name";
        return false;
    }
    // Read as unsigned, because where char is signed the bytes of UTF-8 letters would be negative
    // and count as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) {
            error = "sprite name has a control character";
            return false;
        }
    // ".." as a whole path segment could reach outside an asset folder on the drawing side.
    size_t start = 0;
    // With <= the part after the last slash is tested too: "a/.." is refused at its second
    // segment, while "a..b" passes.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        if (name.compare(start, slash - start, "..") == 0 && slash - start == 2) {
            error = "sprite name \"" + name + "\" leaves its folder";
            return false;
        }
        start = slash + 1;
    }
    return true;
}

}  // namespace

void RegisterSpriteLoader() {
    AssetRegistry::RegisterLoader(
        Sprite::kAssetKind,
        [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
            if (!PlainRelativeName(name, error)) return nullptr;
            return std::make_shared<Sprite>();
        });
}

}  // namespace crowdrun
