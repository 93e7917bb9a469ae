// What the text input box says about a typed text that cannot serve its purpose.
#pragma once

#include <optional>
#include <string>

#include "runtime/form_runtime.h"

namespace moyuan::win32 {

// Nothing when the text can serve the purpose; otherwise the box's message, in the words of
// the purpose (a folder's path or a file's name): a character that GBK cannot hold, or one
// that could not stand there in a Windows file name.
std::optional<std::wstring> inputRefusal(const std::wstring& text, TextPurpose purpose);

} // namespace moyuan::win32
