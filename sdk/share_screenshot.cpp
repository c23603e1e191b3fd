// Screenshot sharing of the facade: overlay, JPEG file, Android share dialog.
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/android/android_bridge.h"
#include "platform/log/log.h"
#include "sdk/application.h"
#include "sdk/jpeg_encoder.h"
#include "sdk/sdk_manager.h"
#include "sdk/texture_scale.h"

namespace crowdrun {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIntentClass = "android.content.Intent";
constexpr int kJpegQuality = 75;

// A field that holds anything but a string throws, so an unusable value never goes into the
// intent.
std::string StaticString(AndroidBridge& bridge, const std::string& cls, const std::string& field) {
    BridgeValue v = bridge.GetStatic(cls, field);
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    throw BridgeError(cls + "." + field + " is not a String");
}

// Null objects are refused here as well as other types, so the caller can pass the result straight
// on as a Java argument.
AndroidJavaObject AsObject(const BridgeValue& v, const std::string& what) {
    if (auto* o = std::get_if<AndroidJavaObject>(&v); o && !o->isNull()) return *o;
    throw BridgeError(what + " gave no object");
}

// Written beside the target and renamed over it, so a failed write never leaves half a file.
void WriteReplacing(const fs::path& path, const std::vector<unsigned char>& bytes) {
    // For sharedScreenshot.jpg this gives sharedScreenshot.jpg.part in the same folder, which
    // keeps the later rename within one file system.
    fs::path temp = path;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + path.string());
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Closed before the check because buffered bytes may reach the disk only now; a full disk
        // can show up here after write() seemed to succeed.
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            throw std::runtime_error("cannot write " + path.string());
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw std::runtime_error("cannot replace " + path.string() + ": " + ec.message());
    }
}

}  // namespace

// The image is combined, encoded and written before the bridge is touched, so a failure in those
// steps opens no dialog. The caller gets no result: a standard exception from any step ends up as
// one log line.
void SDKManager::ShareScreenshot(const std::shared_ptr<Texture2D>& _screenshot) {
    try {
        const fs::path path =
            fs::path(Application::persistentDataPath()) / "Pictures" / "sharedScreenshot.jpg";

        std::string error;
        std::shared_ptr<Texture2D> combined = CombineTextures(_screenshot, img_vignetting, &error);
        if (!combined) throw std::runtime_error(error);

        std::vector<unsigned char> jpeg = EncodeToJPG(*combined, kJpegQuality, error);
        // An empty buffer is the encoder's failure signal, with the reason in error. Stopping here
        // keeps the previous shared file in place.
        if (jpeg.empty()) throw std::runtime_error(error);
        WriteReplacing(path, jpeg);

        AndroidBridge& bridge = AndroidBridge::Current();
        AndroidJavaObject intent = bridge.NewObject(kIntentClass, {});
        intent.Call("setAction", {StaticString(bridge, kIntentClass, "ACTION_SEND")});
        // EXTRA_STREAM takes a Uri object, not its text, so the path is parsed on the Java side
        // first.
        AndroidJavaObject uri = AsObject(
            bridge.CallStatic("android.net.Uri", "parse", {std::string("file://") + path.string()}),
            "android.net.Uri.parse");
        intent.Call("putExtra", {StaticString(bridge, kIntentClass, "EXTRA_STREAM"), uri});
        intent.Call("setType", {std::string("image/png")});
        intent.Call("putExtra",
                    {StaticString(bridge, kIntentClass, "EXTRA_TEXT"), std::string("ShareText")});
        // The chooser wraps the intent, so its action, type and extras have to be set before this
        // call.
        AndroidJavaObject chooser = AsObject(
            bridge.CallStatic(kIntentClass, "createChooser", {intent, std::string("Share")}),
            "Intent.createChooser");
        bridge.CurrentActivity().Call("startActivity", {chooser});
    } catch (const std::exception& e) {
        Log::Error(std::string("ShareScreenshot aborded => ") + e.what());
    }
}

// Returns a new texture of the screenshot's size and leaves both inputs as they were. On failure
// it returns null, logs the reason and also stores it in error, which may be null.
std::shared_ptr<Texture2D> SDKManager::CombineTextures(
    const std::shared_ptr<Texture2D>& _baseTexture,
    const std::shared_ptr<Texture2D>& _vignettingTexture, std::string* error) {
    auto fail = [error](const std::string& why) -> std::shared_ptr<Texture2D> {
        if (error) *error = why;
        Log::Error("CombineTextures: " + why);
        return nullptr;
    };
    if (!_baseTexture || _baseTexture->width() <= 0) return fail("no screenshot to combine");
    if (!_vignettingTexture || _vignettingTexture->width() <= 0)
        return fail("no vignetting overlay image");

    // Scaling works in place, so it runs on a copy; the overlay itself keeps its own size for the
    // next screenshot.
    auto copy =
        std::make_shared<Texture2D>(_vignettingTexture->width(), _vignettingTexture->height());
    copy->SetPixels(_vignettingTexture->pixels());
    copy->Apply();
    tempVignetting = copy;
    if (!TextureScale::ThreadedScale(*copy, _baseTexture->width(), _baseTexture->height(), true))
        return fail("the overlay cannot be scaled to the screenshot's size");

    auto result = std::make_shared<Texture2D>(_baseTexture->width(), _baseTexture->height());
    std::vector<Color> pixels = _baseTexture->GetPixels();
    // Taken after scaling, which gives the copy a new pixel buffer. Both images now have the same
    // size, so one index addresses the same pixel in each.
    const auto& overlay = copy->pixels();
    for (size_t i = 0, n = pixels.size(); i < n; ++i) {
        const Color v = overlay[i];
        // The overlay's alpha multiplies all four channels, its own included, so the base is
        // weighted by 1 - a * a. Black at alpha 0.5 gives c = (0, 0, 0, 0.25) and keep = 0.75: an
        // opaque white pixel becomes 0.75 grey and its alpha stays 1.
        const Color c{v.r * v.a, v.g * v.a, v.b * v.a, v.a * v.a};
        Color& p = pixels[i];
        const float keep = 1 - c.a;
        p = Color{p.r * keep + c.r, p.g * keep + c.g, p.b * keep + c.b, p.a * keep + c.a};
    }
    result->SetPixels(std::move(pixels));
    result->Apply();
    return result;
}

}  // namespace crowdrun
