#include "runtime/win32/input_refusal.h"

#include "runtime/portable/text_rules.h"
#include "runtime/win32/runtime_texts.h"
#include "runtime/win32/wide_text.h"

namespace moyuan::win32 {

std::optional<std::wstring> inputRefusal(const std::wstring& text, TextPurpose purpose) {
    const std::optional<std::string> gbk = wideToGbk(text);
    if (gbk && fileSystemAccepts(*gbk, purpose)) return std::nullopt;
    return gbkToWide(purpose == TextPurpose::Folder ? runtime_texts::kUnsavablePath
                                                    : runtime_texts::kUnsavableName);
}

} // namespace moyuan::win32
