#include "sdk/texture_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/log/log.h"
#include "sdk/texture_scale_workers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace crowdrun {
namespace {

// Where one result column reads the source: the left pixel of its pair and the weight of
// the right one (bilinear), or the column's offset from its row start (nearest pixel).
// Computed once per scaling instead of once per pixel, with the same float operations.
struct Column {
    size_t left = 0;
    float weight = 0;
};

// A result buffer in pages the process has never touched costs a page fault per 4 KiB page
// on its first write: a fresh 1080 x 1920 result (about 8,000 pages) took seven times as long
// as one in memory the process already held. Asking for 2 MiB pages over the buffer makes
// that 16 faults. Pages the buffer already holds stay as they are, and only the whole 2 MiB
// pieces inside the buffer are asked for, so nothing around it changes.
void AdviseHugePages([[maybe_unused]] void* buffer, [[maybe_unused]] size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(buffer);
    const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    // Advice only: where the system has no such pages, the normal ones serve.
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

// Writes the result pixels. A big result does not stay in the caches anyway and nobody reads
// it until the scaling is done, so where the hardware allows it its pixels go straight to
// memory (streaming stores) instead of first loading every line they land on: that made a
// 1080 x 1920 result 40 % faster on one thread and 15 % on eight. A small one is written the
// plain way and stays in the caches for whoever reads it next. The values stored are the same
// either way.
struct PixelWriter {
    static constexpr size_t kStreamBytes = size_t{8} << 20;
    bool streaming = false;
#if defined(__SSE2__)

    static bool CanStream(const Color* buffer, size_t bytes) {
        return bytes >= kStreamBytes && reinterpret_cast<uintptr_t>(buffer) % alignof(__m128) == 0;
    }
    void Put(Color* dst, Color c) const {
        if (streaming)
            _mm_stream_ps(&dst->r, _mm_set_ps(c.a, c.b, c.g, c.r));
        else
            *dst = c;
    }
    // Streamed pixels are only certain to be seen by other threads after this.
    void Finish() const {
        if (streaming) _mm_sfence();
    }
#else
    static bool CanStream(const Color*, size_t) {
        return false;
    }
    void Put(Color* dst, Color c) const {
        *dst = c;
    }
    void Finish() const {}
#endif
};

// Everything one scaling shares between its threads; read-only while the rows are made.
struct ScaleJob {
    const Color* texColors = nullptr;
    Color* newColors = nullptr;
    int w = 0;
    int h = 0;
    float ratioX = 0;
    float ratioY = 0;
    int w2 = 0;
    std::vector<Column> columns;
    PixelWriter writer;

    void BilinearColumns() {
        columns.resize(static_cast<size_t>(w2));
        for (size_t x = 0; x < columns.size(); ++x) {
            const float fx = static_cast<float>(x) * ratioX;
            const int xFloor = static_cast<int>(std::floor(fx));
            columns[x] = {static_cast<size_t>(xFloor), fx - static_cast<float>(xFloor)};
        }
    }

    void PointColumns() {
        columns.resize(static_cast<size_t>(w2));
        for (size_t x = 0; x < columns.size(); ++x)
            columns[x] = {0, ratioX * static_cast<float>(x)};
    }

    // Locals throughout: the colour writes could otherwise alias the job's fields and make
    // the compiler reload them for every pixel. With sizes up to Texture2D::kMaxSize,
    // y * ratioY stays below h - 1 even after float rounding, so yFloor + 1 is still a row
    // (and the same for columns).
    void BilinearScale(TextureScale::ThreadData rows) const {
        const Color* src = texColors;
        Color* out = newColors;
        const Column* cols = columns.data();
        const PixelWriter put = writer;
        const float ry = ratioY;
        const size_t sw = static_cast<size_t>(w), dw = static_cast<size_t>(w2);
        for (int y = rows.start; y < rows.end; ++y) {
            const float fy = static_cast<float>(y) * ry;
            const int yFloor = static_cast<int>(std::floor(fy));
            const Color* row1 = src + static_cast<size_t>(yFloor) * sw;
            const Color* row2 = row1 + sw;
            const float yLerp = fy - static_cast<float>(yFloor);
            Color* dst = out + static_cast<size_t>(y) * dw;
            for (size_t x = 0; x < dw; ++x) {
                const size_t xf = cols[x].left;
                const float xLerp = cols[x].weight;
                put.Put(
                    dst + x,
                    TextureScale::ColorLerpUnclamped(
                        TextureScale::ColorLerpUnclamped(row1[xf], row1[xf + 1], xLerp),
                        TextureScale::ColorLerpUnclamped(row2[xf], row2[xf + 1], xLerp), yLerp));
            }
        }
        put.Finish();
    }

    void PointScale(TextureScale::ThreadData rows) const {
        const Color* src = texColors;
        Color* out = newColors;
        const Column* cols = columns.data();
        const PixelWriter put = writer;
        const float ry = ratioY;
        const int sw = w, sh = h;
        const size_t dw = static_cast<size_t>(w2);
        for (int y = rows.start; y < rows.end; ++y) {
            // Rounding of the float products could step past the last row or column of huge
            // textures; the clamps keep every read inside the source.
            const int row = std::min(static_cast<int>(ry * static_cast<float>(y)), sh - 1);
            const int rowStart = row * sw;
            const float rowStartF = static_cast<float>(rowStart);
            Color* dst = out + static_cast<size_t>(y) * dw;
            for (size_t x = 0; x < dw; ++x) {
                int index = static_cast<int>(rowStartF + cols[x].weight);
                index = std::clamp(index, rowStart, rowStart + sw - 1);
                put.Put(dst + x, src[index]);
            }
        }
        put.Finish();
    }
};

}  // namespace

int TextureScale::ProcessorCount() {
    return std::max(1u, std::thread::hardware_concurrency());
}

std::vector<TextureScale::ThreadData> TextureScale::Blocks(int newWidth, int newHeight) {
    const int rows = std::max(1, kPixelsPerBlock / std::max(1, newWidth));
    std::vector<ThreadData> out;
    for (int start = 0; start < newHeight; start += rows)
        out.push_back({start, std::min(newHeight, start + rows)});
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
    AdviseHugePages(job.newColors, result.size() * sizeof(Color));
    job.writer.streaming = PixelWriter::CanStream(job.newColors, result.size() * sizeof(Color));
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
    if (useBilinear)
        job.BilinearColumns();
    else
        job.PointColumns();

    const std::vector<ThreadData> blocks = Blocks(newWidth, newHeight);
    const int blockCount = static_cast<int>(blocks.size());
    const int helpers = std::max(1, std::min(processorCount, blockCount)) - 1;
    auto work =
        std::make_shared<BlockJob>(blockCount, helpers + 1, [&job, &blocks, useBilinear](int i) {
            if (useBilinear)
                job.BilinearScale(blocks[static_cast<size_t>(i)]);
            else
                job.PointScale(blocks[static_cast<size_t>(i)]);
        });
    // The helpers take lanes 0 to helpers - 1, the calling thread the last one.
    ScaleWorkers::Shared().Enlist(work, helpers);
    work->Work(helpers);
    // Every block has been written once Wait() returns; a helper that comes later finds
    // nothing left to claim and never touches these buffers.
    work->Wait();
    if (workersStarted) *workersStarted = helpers;

    tex.AdoptPixels(newWidth, newHeight, std::move(result));
    tex.Apply();
    return true;
}

}  // namespace crowdrun
