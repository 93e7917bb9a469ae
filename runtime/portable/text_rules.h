// Which typed texts can stand in a Windows file name, character by character. Texts are GBK
// bytes, so a trail byte that looks like '|' or '\' belongs to a Chinese character and counts
// as part of it.
#pragma once

#include <string_view>

#include "runtime/form_runtime.h"

namespace moyuan {

// Whether every character of the GBK text could stand where the purpose puts it:
// - a file name holds none of  : * ? " < > |  and no control character; a backslash or a
//   slash names a subfolder and may stay;
// - a folder holds none of  * ? " < > |  and no control character, and a colon only as the
//   drive's, right after a letter at the very start ("C:").
// Bytes that are no GBK text are refused as well.
bool fileSystemAccepts(std::string_view gbk, TextPurpose purpose);

} // namespace moyuan
