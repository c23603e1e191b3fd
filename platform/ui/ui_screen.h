#pragma once
// The size of the screen the UI lays out on, in pixels. Headless runs keep the default, a
// phone held upright at half resolution; the desktop sets the window's drawable size on
// every resize. Main thread only, like the rest of the UI.
namespace crowdrun {

class UiScreen {
public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;

    static int width() { return width_; }
    static int height() { return height_; }
    // Sizes below 1 are raised to 1, so no scale factor ever divides by zero.
    static void SetSize(int width, int height);
    static void Reset() { SetSize(kDefaultWidth, kDefaultHeight); }

private:
    static inline int width_ = kDefaultWidth;
    static inline int height_ = kDefaultHeight;
};

}  // namespace crowdrun
