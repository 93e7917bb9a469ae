// The executables' resources: version record, manifest and icon, read back from the files.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::wstring widen(const char* s) {
    std::wstring w;
    for (; *s; ++s) w += static_cast<wchar_t>(*s);
    return w;
}

std::wstring queryString(const std::vector<char>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\080404B0\\") + name;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || !value) return {};
    return static_cast<const wchar_t*>(value);
}

std::string manifestOf(const std::wstring& exe) {
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return {};
    std::string text;
    if (HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const DWORD size = SizeofResource(module, res);
        if (HGLOBAL data = LoadResource(module, res))
            text.assign(static_cast<const char*>(LockResource(data)), size);
    }
    FreeLibrary(module);
    return text;
}

struct Executable {
    const char* path;
    const char* architecture;
};

class ResourcesTest : public ::testing::TestWithParam<Executable> {};

TEST_P(ResourcesTest, VersionRecord) {
    const std::wstring exe = widen(GetParam().path);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &handle);
    ASSERT_GT(size, 0u) << GetParam().path;
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(3, 2));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 2));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(3, 2));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(0, 2));

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], 0x0804);
    EXPECT_EQ(translation[1], 0x04B0);

    EXPECT_EQ(queryString(info, L"FileDescription"), L"\u58A8\u9E22\u622A\u5C4F\u5DE5\u5177"); // 墨鸢截屏工具
    EXPECT_EQ(queryString(info, L"ProductName"), L"\u58A8\u9E22\u622A\u56FE");               // 墨鸢截图
}

TEST_P(ResourcesTest, ManifestAsksForCommonControlsSixAndDpiAwareness) {
    const std::string manifest = manifestOf(widen(GetParam().path));
    ASSERT_FALSE(manifest.empty()) << GetParam().path;
    const auto dependency = manifest.find("Microsoft.Windows.Common-Controls");
    ASSERT_NE(dependency, std::string::npos);
    const std::string identity = manifest.substr(manifest.rfind("<assemblyIdentity", dependency));
    EXPECT_NE(identity.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(identity.find(std::string("processorArchitecture=\"") + GetParam().architecture + "\""),
              std::string::npos);
    EXPECT_NE(identity.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos);
    EXPECT_NE(manifest.find("<dpiAware"), std::string::npos);
}

// The manifest as the loader reads it: an activation context made from the executable's
// manifest resource, asked for its run level and the Windows versions it names.
class ActivationContext {
public:
    explicit ActivationContext(const std::wstring& exe) {
        ACTCTXW request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = exe.c_str();
        request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
        handle_ = CreateActCtxW(&request);
    }
    ~ActivationContext() {
        if (handle_ != INVALID_HANDLE_VALUE) ReleaseActCtx(handle_);
    }
    ActivationContext(const ActivationContext&) = delete;
    ActivationContext& operator=(const ActivationContext&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel() const {
        ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION info{};
        SIZE_T needed = 0;
        if (!QueryActCtxW(0, handle_, nullptr, RunlevelInformationInActivationContext, &info,
                          sizeof info, &needed))
            info.RunLevel = ACTCTX_RUN_LEVEL_UNSPECIFIED;
        return info;
    }

    std::vector<GUID> supportedOs() const {
        SIZE_T needed = 0;
        QueryActCtxW(0, handle_, nullptr, CompatibilityInformationInActivationContext, nullptr, 0, &needed);
        std::vector<std::uint8_t> buffer(needed);
        if (needed < sizeof(DWORD) ||
            !QueryActCtxW(0, handle_, nullptr, CompatibilityInformationInActivationContext, buffer.data(),
                          buffer.size(), &needed))
            return {};
        // A count, then one element per entry: GUID and type (20 bytes, Windows 7), or since
        // Windows 10 (and in Wine) also the highest version tested, 8-aligned (32 bytes).
        DWORD count = 0;
        std::memcpy(&count, buffer.data(), sizeof count);
        const bool withVersion = count > 0 && needed >= 8 + 32 * std::size_t{count};
        const std::size_t first = withVersion ? 8 : 4, stride = withVersion ? 32 : 20;
        std::vector<GUID> ids;
        for (std::size_t i = 0; i < count && first + stride * (i + 1) <= needed; ++i) {
            const std::uint8_t* element = buffer.data() + first + stride * i;
            GUID id;
            DWORD type = 0;
            std::memcpy(&id, element, sizeof id);
            std::memcpy(&type, element + sizeof id, sizeof type);
            if (type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) ids.push_back(id);
        }
        return ids;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

struct WindowsVersion {
    const char* name;
    GUID id;
};

constexpr std::array kSupportedWindows{
    WindowsVersion{"Windows 7", {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}}},
    WindowsVersion{"Windows 8", {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}}},
    WindowsVersion{"Windows 8.1", {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}}},
    WindowsVersion{"Windows 10 and 11", {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}}},
};

// The executable of this process's own architecture: the loader reads its manifest here.
constexpr const char* kOwnExe = sizeof(void*) == 8 ? MOYUAN_EXE64_PATH : MOYUAN_EXE32_PATH;

// An activation context can only be made of the manifest of this process's own
// architecture; this test runs in both builds' test programs, so both manifests are read by
// the loader, and the two must also agree but for their architecture.
TEST(Manifest, RunsAsInvokerOnWindows7To11) {
    const ActivationContext context(widen(kOwnExe));
    ASSERT_TRUE(context.valid()) << kOwnExe << ": error " << GetLastError();

    // asInvoker: no elevation prompt; a run level at all: no file system virtualisation.
    const ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level = context.runLevel();
    EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(level.UiAccess, 0u);

    const std::vector<GUID> supported = context.supportedOs();
    for (const WindowsVersion& version : kSupportedWindows) {
        const bool named = std::any_of(supported.begin(), supported.end(),
                                       [&](const GUID& id) { return IsEqualGUID(id, version.id) != 0; });
        EXPECT_TRUE(named) << version.name << " is not among the supported Windows versions";
    }
}

TEST(Manifest, ThirtyTwoBitOneDiffersOnlyInArchitecture) {
    std::string manifest32 = manifestOf(widen(MOYUAN_EXE32_PATH));
    const std::string manifest64 = manifestOf(widen(MOYUAN_EXE64_PATH));
    ASSERT_FALSE(manifest32.empty());
    const std::string x86 = "processorArchitecture=\"x86\"", amd64 = "processorArchitecture=\"amd64\"";
    int replaced = 0;
    for (auto at = manifest32.find(x86); at != std::string::npos; at = manifest32.find(x86, at), ++replaced)
        manifest32.replace(at, x86.size(), amd64);
    EXPECT_EQ(replaced, 2); // the program's identity and the common controls dependency
    EXPECT_EQ(manifest32, manifest64);
}

TEST_P(ResourcesTest, OneIconOf64PixelsAndThirtyTwoBits) {
    HMODULE module = LoadLibraryExW(widen(GetParam().path).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    HRSRC group = FindResourceW(module, L"DEFAULT_ICON", MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    // GRPICONDIR: reserved, type, count, then 14-byte entries.
    const WORD count = *reinterpret_cast<const WORD*>(dir + 4);
    EXPECT_EQ(count, 1);
    const BYTE* entry = dir + 6;
    EXPECT_EQ(entry[0], 64);
    EXPECT_EQ(entry[1], 64);
    EXPECT_EQ(*reinterpret_cast<const WORD*>(entry + 6), 32);
    FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Executables, ResourcesTest,
                         ::testing::Values(Executable{MOYUAN_EXE64_PATH, "amd64"},
                                           Executable{MOYUAN_EXE32_PATH, "x86"}));

} // namespace
