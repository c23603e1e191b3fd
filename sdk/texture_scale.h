#pragma once
// Resamples a texture in place, spreading the result rows over worker threads: one range per
// processor (at most one per row), the last range on the calling thread, which blocks until
// every range is done. The workers read the texture where it is and write one result buffer
// that they are the first to touch; the texture then takes that buffer as its pixels. Each scaling
// keeps its own state, so scalings on different threads never share anything.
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
    // threads made besides the calling one.
    static bool ThreadedScale(Texture2D& tex, int newWidth, int newHeight, bool useBilinear,
                              int processorCount, int* workersStarted = nullptr);

    // The row ranges of a scaling, in order; the last one belongs to the calling thread.
    static std::vector<ThreadData> Slices(int processorCount, int newHeight);
    static int ProcessorCount();

    static Color ColorLerpUnclamped(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
    }
};

}  // namespace crowdrun
