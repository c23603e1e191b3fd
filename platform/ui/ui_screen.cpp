/*
 * Sets the shared size, clamping each side separately: 0 x 600 becomes 1 x 600.
 */
#include "platform/ui/ui_screen.h"

namespace crowdrun {

void UiScreen::SetSize(int width, int height) {
    width_ = width < 1 ? 1 : width;
    height_ = height < 1 ? 1 : height;
}

}  // namespace crowdrun
