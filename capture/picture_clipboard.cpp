#include "capture/picture_clipboard.h"

namespace moyuan {

void copyCapturedPicture(FormRuntime& runtime, const ProgramState& state) {
    if (state.capturedPicture.empty()) return;
    // A clipboard that another program holds is given up on: the picture stays captured and
    // Ctrl+C can try again.
    runtime.copyPictureToClipboard(state.capturedPicture);
}

} // namespace moyuan
