#include <gtest/gtest.h>

#include <string>

#include "runtime/portable/text_rules.h"

namespace moyuan {
namespace {

struct RuleCase {
    const char* name;
    std::string gbk;
    bool asFileName, asFolder;
};

// GBK bytes: 图片 is B8 BC C6 AC; 乗 (81 5C) and 亅 (81 7C) end in the bytes of '\' and '|'.
const RuleCase kCases[] = {
    {"plain name", "a", true, true},
    {"Chinese name", "\xCD\xBC\xC6\xAC" "1", true, true},
    {"empty", "", true, true},
    {"a trail byte like a backslash", "\x81\x5C", true, true},
    {"a trail byte like a bar", "\x81\x7C", true, true},
    {"the euro sign alone", "\x80", true, true},
    {"subfolder and name", "sub\\a", true, true},
    {"forward slash", "sub/a", true, true},
    {"spaces and dots", " a.b ", true, true},
    {"a time with a colon", "12:30", false, false},
    {"star", "a*b", false, false},
    {"question mark", "a?b", false, false},
    {"quote", "a\"b", false, false},
    {"less than", "a<b", false, false},
    {"greater than", "a>b", false, false},
    {"bar", "a|b", false, false},
    {"tab", "a\tb", false, false},
    {"line feed", "a\nb", false, false},
    {"first control character", std::string("a\x01", 2), false, false},
    {"NUL", std::string("a\0b", 3), false, false},
    {"delete", "a\x7F", false, false},
    {"a lead byte at the end", "a\x81", false, false},
    {"a lead byte before a control character", "\x81\x1F", false, false},
    {"a lead byte before 7F", "\x81\x7F", false, false},
    {"FF", "a\xFF", false, false},
    {"drive", "C:", false, true},
    {"drive and folder", "C:\\Users\\pics\\", false, true},
    {"lower-case drive", "d:\\pics\\", false, true},
    {"Chinese folder", "D:\\\xCD\xBC\xC6\xAC\\", false, true},
    {"network folder", "\\\\server\\share\\", true, true},
    {"relative folder", "pics\\", true, true},
    {"colon past the drive", "C:\\a:b\\", false, false},
    {"two colons at the start", "C::", false, false},
    {"a digit as the drive", "1:\\", false, false},
    {"a colon first", ":\\", false, false},
    {"a drive not at the start", "\\C:\\", false, false},
    {"a Chinese character before the colon", "\xCD\xBC:", false, false},
    {"a drive with a forbidden character after it", "C:\\a?\\", false, false},
};

TEST(TextRules, RefuseWhatNoWindowsFileNameCanHoldWhereThePurposePutsIt) {
    for (const RuleCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileSystemAccepts(c.gbk, TextPurpose::FileName), c.asFileName) << "as a file name";
        EXPECT_EQ(fileSystemAccepts(c.gbk, TextPurpose::Folder), c.asFolder) << "as a folder";
    }
}

TEST(TextRules, EveryAsciiCharacterOutsideTheRefusedOnesStandsInBoth) {
    const std::string refused = ":*?\"<>|";
    for (int c = 0x20; c < 0x7F; ++c) {
        // Not in the second place, where a colon would follow a drive letter.
        const std::string text = std::string("ab") + static_cast<char>(c);
        const bool expected = refused.find(static_cast<char>(c)) == std::string::npos;
        EXPECT_EQ(fileSystemAccepts(text, TextPurpose::FileName), expected) << c;
        EXPECT_EQ(fileSystemAccepts(text, TextPurpose::Folder), expected) << c;
    }
}

} // namespace
} // namespace moyuan
