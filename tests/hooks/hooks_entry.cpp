// The entry of the test-hooks build: the shipped process around a runtime that can be told, from
// the environment, what the end-to-end tests cannot bring about from outside:
// - MOYUAN_TEST_START_WINDOW (hex): the window the program asks for at start is taken to be
//   that one, so a start window the form lacks can be tried;
// - MOYUAN_TEST_LOG (a file name): the first line says how far DLL search was restricted.
// allocation_limit.cpp, linked beside it, adds MOYUAN_TEST_ALLOCATION_LIMIT. Nothing here
// allocates before the program does: the memory tests start with every allocation refused.
#include <windows.h>

#include <cstddef>
#include <cwchar>
#include <optional>
#include <string_view>

#include "entry/process_start.h"
#include "runtime/win32/scoped_win.h"

namespace {

// The variable's value, when it is set and shorter than the buffer.
template <std::size_t N>
std::optional<std::wstring_view> environmentValue(const wchar_t* name, wchar_t (&buffer)[N]) {
    const DWORD n = GetEnvironmentVariableW(name, buffer, N);
    if (n == 0 || n >= N) return std::nullopt;
    return std::wstring_view(buffer, n);
}

std::optional<moyuan::ControlId> startWindowFromEnvironment() {
    wchar_t buffer[16];
    if (!environmentValue(L"MOYUAN_TEST_START_WINDOW", buffer)) return std::nullopt;
    wchar_t* end = nullptr;
    const unsigned long id = std::wcstoul(buffer, &end, 16);
    if (end == buffer || *end != L'\0') return std::nullopt;
    return static_cast<moyuan::ControlId>(id);
}

void logLine(std::string_view line) {
    wchar_t path[1024];
    const auto name = environmentValue(L"MOYUAN_TEST_LOG", path);
    if (!name) return;
    moyuan::win32::UniqueFile file(CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    DWORD written = 0;
    WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    WriteFile(file.get(), "\n", 1, &written, nullptr);
}

// The Win32 runtime, except for the start window when the environment names another.
class RuntimeWithHooks final : public moyuan::win32::Win32FormRuntime {
public:
    explicit RuntimeWithHooks(std::optional<moyuan::ControlId> startWindow) : startWindow_(startWindow) {}
    void loadStartWindow(moyuan::ControlId windowId) override {
        Win32FormRuntime::loadStartWindow(startWindow_.value_or(windowId));
    }

private:
    std::optional<moyuan::ControlId> startWindow_;
};

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const moyuan::win32::DllSearch search = moyuan::prepareProcess();
    logLine(search == moyuan::win32::DllSearch::SystemFolderOnly ? "dll search: system folder only"
                                                                 : "dll search: without the current directory");
    RuntimeWithHooks runtime(startWindowFromEnvironment());
    return moyuan::runProgram(runtime);
}
