#pragma once
// Resamples a texture in place. The result rows are cut into blocks of about kPixelsPerBlock
// pixels, dealt out in one run of neighbouring blocks per thread: the calling thread and up to
// processorCount - 1 helper threads, which live across scalings (texture_scale_workers.h). A
// thread done with its run takes blocks from the others', so one that the system holds back
// costs the scaling a block, not a share of the image. The calling thread blocks until every
// block is written. The threads read the texture where it is and write one result buffer
// that they are the first to touch, each its own run; the texture then takes that buffer as
// its pixels. Each scaling keeps its own state, so scalings on different threads may run at
// the same time.
//
// Bilinear needs a source of at least 2 x 2; both kinds need a result size the texture
// accepts. A call outside those limits logs an error, returns false and leaves the texture.
#include <vector>

#include "platform/math/vec.h"
#include "platform/render/texture.h"

namespace crowdrun {

class TextureScale {
public:
    TextureScale() = delete;

    // Result pixels per block: big enough that claiming one costs nothing next to filling it,
    // small enough that a 1080 x 1920 result makes a few hundred blocks to share out.
    static constexpr int kPixelsPerBlock = 8192;

    // One row range: rows [start, end) of the result.
    struct ThreadData {
        int start = 0;
        int end = 0;
        bool operator==(const ThreadData&) const = default;
    };

    static bool Point(Texture2D& tex, int newWidth, int newHeight);
    static bool Bilinear(Texture2D& tex, int newWidth, int newHeight);
    // The processor count of the machine.
    static bool ThreadedScale(Texture2D& tex, int newWidth, int newHeight, bool useBilinear);
    // With a given processor count (benchmarks, tests); `workersStarted` gets the number of
    // helper threads asked to take part besides the calling one: one fewer than the processor
    // count, and never more than there are blocks besides the caller's first.
    static bool ThreadedScale(Texture2D& tex, int newWidth, int newHeight, bool useBilinear,
                              int processorCount, int* workersStarted = nullptr);

    // The blocks of a result, in row order: whole rows, about kPixelsPerBlock pixels each
    // (at least one row), the last one taking what is left.
    static std::vector<ThreadData> Blocks(int newWidth, int newHeight);
    static int ProcessorCount();

    static Color ColorLerpUnclamped(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
    }
};

}  // namespace crowdrun
