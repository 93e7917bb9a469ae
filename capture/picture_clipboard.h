// The captured picture on the clipboard, ready to be pasted into a chat or a document.
#pragma once

#include "state/program_state.h"
#include "runtime/form_runtime.h"

namespace moyuan {

// Ctrl+C in the main window, and the end of a capture that took a picture: puts the last
// captured picture on the clipboard. Without a picture the clipboard keeps what it holds.
void copyCapturedPicture(FormRuntime& runtime, const ProgramState& state);

} // namespace moyuan
