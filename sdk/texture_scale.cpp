#include "sdk/texture_scale.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>
#include <thread>

#include "platform/log/log.h"

namespace crowdrun {
namespace {

// Everything one scaling shares between its threads.
struct ScaleJob {
    const Color* texColors = nullptr;
    Color* newColors = nullptr;
    int w = 0;
    int h = 0;
    float ratioX = 0;
    float ratioY = 0;
    int w2 = 0;

    // Locals throughout: the colour writes could otherwise alias the job's fields and make
    // the compiler reload them for every pixel. With sizes up to Texture2D::kMaxSize,
    // y * ratioY stays below h - 1 even after float rounding, so yFloor + 1 is still a row
    // (and the same for columns).
    void BilinearScale(TextureScale::ThreadData rows) {
        const Color* src = texColors;
        Color* out = newColors;
        const float rx = ratioX, ry = ratioY;
        const size_t sw = static_cast<size_t>(w), dw = static_cast<size_t>(w2);
        for (int y = rows.start; y < rows.end; ++y) {
            const float fy = static_cast<float>(y) * ry;
            const int yFloor = static_cast<int>(std::floor(fy));
            const Color* row1 = src + static_cast<size_t>(yFloor) * sw;
            const Color* row2 = row1 + sw;
            const float yLerp = fy - static_cast<float>(yFloor);
            Color* dst = out + static_cast<size_t>(y) * dw;
            for (size_t x = 0; x < dw; ++x) {
                const float fx = static_cast<float>(x) * rx;
                const int xFloor = static_cast<int>(std::floor(fx));
                const float xLerp = fx - static_cast<float>(xFloor);
                const size_t xf = static_cast<size_t>(xFloor);
                dst[x] = TextureScale::ColorLerpUnclamped(
                    TextureScale::ColorLerpUnclamped(row1[xf], row1[xf + 1], xLerp),
                    TextureScale::ColorLerpUnclamped(row2[xf], row2[xf + 1], xLerp), yLerp);
            }
        }
    }

    void PointScale(TextureScale::ThreadData rows) {
        const Color* src = texColors;
        Color* out = newColors;
        const float rx = ratioX, ry = ratioY;
        const int sw = w, sh = h;
        const size_t dw = static_cast<size_t>(w2);
        for (int y = rows.start; y < rows.end; ++y) {
            // Rounding of the float products could step past the last row or column of huge
            // textures; the clamps keep every read inside the source.
            const int row = std::min(static_cast<int>(ry * static_cast<float>(y)), sh - 1);
            const int rowStart = row * sw;
            Color* dst = out + static_cast<size_t>(y) * dw;
            for (size_t x = 0; x < dw; ++x) {
                int index =
                    static_cast<int>(static_cast<float>(rowStart) + rx * static_cast<float>(x));
                index = std::clamp(index, rowStart, rowStart + sw - 1);
                dst[x] = src[index];
            }
        }
    }
};

}  // namespace

int TextureScale::ProcessorCount() {
    return std::max(1u, std::thread::hardware_concurrency());
}

std::vector<TextureScale::ThreadData> TextureScale::Slices(int processorCount, int newHeight) {
    const int cores = std::max(1, std::min(processorCount, newHeight));
    const int slice = newHeight / cores;
    std::vector<ThreadData> out;
    for (int i = 0; i < cores - 1; ++i) out.push_back({slice * i, slice * (i + 1)});
    out.push_back({slice * (cores - 1), newHeight});
    return out;
}

bool TextureScale::Point(Texture2D& tex, int newWidth, int newHeight) {
    return ThreadedScale(tex, newWidth, newHeight, false);
}

bool TextureScale::Bilinear(Texture2D& tex, int newWidth, int newHeight) {
    return ThreadedScale(tex, newWidth, newHeight, true);
}

bool TextureScale::ThreadedScale(Texture2D& tex, int newWidth, int newHeight, bool useBilinear) {
    return ThreadedScale(tex, newWidth, newHeight, useBilinear, ProcessorCount());
}

bool TextureScale::ThreadedScale(Texture2D& tex, int newWidth, int newHeight, bool useBilinear,
                                 int processorCount, int* workersStarted) {
    if (workersStarted) *workersStarted = 0;
    const std::string size = std::to_string(tex.width()) + " x " + std::to_string(tex.height()) +
                             " to " + std::to_string(newWidth) + " x " + std::to_string(newHeight);
    if (!Texture2D::ValidSize(newWidth, newHeight)) {
        Log::Error("TextureScale: cannot scale " + size + ": bad result size");
        return false;
    }
    const int minSource = useBilinear ? 2 : 1;
    if (tex.width() < minSource || tex.height() < minSource) {
        Log::Error("TextureScale: cannot scale " + size + ": the source is too small");
        return false;
    }

    ScaleJob job;
    // The workers read the texture in place (nothing changes it until they are done) and
    // write one result buffer whose pages nobody has touched yet: each worker's first write
    // brings in its own rows, so that cost is spread over the threads too.
    job.texColors = tex.pixels().data();
    PixelBuffer result(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight));
    job.newColors = result.data();
    if (useBilinear) {
        job.ratioX = 1.0f / (static_cast<float>(newWidth) / static_cast<float>(tex.width() - 1));
        job.ratioY = 1.0f / (static_cast<float>(newHeight) / static_cast<float>(tex.height() - 1));
    } else {
        job.ratioX = static_cast<float>(tex.width()) / static_cast<float>(newWidth);
        job.ratioY = static_cast<float>(tex.height()) / static_cast<float>(newHeight);
    }
    job.w = tex.width();
    job.h = tex.height();
    job.w2 = newWidth;

    const std::vector<ThreadData> slices = Slices(processorCount, newHeight);
    auto run = [&job, useBilinear](ThreadData rows) {
        if (useBilinear)
            job.BilinearScale(rows);
        else
            job.PointScale(rows);
    };
    std::vector<std::thread> workers;
    workers.reserve(slices.size() - 1);
    for (size_t i = 0; i + 1 < slices.size(); ++i) {
        try {
            workers.emplace_back(run, slices[i]);
        } catch (const std::system_error&) {
            run(slices[i]);  // no thread to be had: the calling thread takes the range
        }
    }
    run(slices.back());
    // Joining is the wait: every range is written once its thread has ended.
    for (std::thread& t : workers) t.join();
    if (workersStarted) *workersStarted = static_cast<int>(workers.size());

    tex.AdoptPixels(newWidth, newHeight, std::move(result));
    tex.Apply();
    return true;
}

}  // namespace crowdrun
