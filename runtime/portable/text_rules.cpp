#include "runtime/portable/text_rules.h"

namespace moyuan {

namespace {

// GBK as code page 936 has it: 0x80 alone is a character, 0x81..0xFE start a pair whose
// second byte is 0x40..0xFE but not 0x7F, and 0xFF is nothing.
constexpr bool isLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
constexpr bool isTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

constexpr bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

constexpr bool isAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool refusedEverywhere(unsigned char c) {
    switch (c) {
    case '*': case '?': case '"': case '<': case '>': case '|': return true;
    default: return isControl(c);
    }
}

} // namespace

bool fileSystemAccepts(std::string_view gbk, TextPurpose purpose) {
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        if (isLeadByte(c)) {
            if (i + 1 >= gbk.size() || !isTrailByte(static_cast<unsigned char>(gbk[i + 1]))) return false;
            ++i; // a double-byte character: any in GBK can stand in a file name
            continue;
        }
        if (c == 0xFF) return false;
        if (refusedEverywhere(c)) return false;
        if (c == ':') {
            const bool drive = purpose == TextPurpose::Folder && i == 1 &&
                               isAsciiLetter(static_cast<unsigned char>(gbk[0]));
            if (!drive) return false;
        }
    }
    return true;
}

} // namespace moyuan
