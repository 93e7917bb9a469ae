// The DLL search that the program's entry restricts first thing, tried in this process with a
// DLL planted beside the executable, where a planted DLL would lie beside the program.
#include <windows.h>

#include <gtest/gtest.h>

#include "runtime/win32/dll_search.h"

namespace {

constexpr wchar_t kPlanted[] = L"moyuan_planted.dll";

TEST(DllSearch, ADllBesideTheProgramIsNoLongerLoadedByName) {
    HMODULE before = LoadLibraryW(kPlanted);
    ASSERT_NE(before, nullptr) << "the planted DLL is not beside the tests";
    FreeLibrary(before);

    EXPECT_EQ(moyuan::win32::restrictDllSearch(), moyuan::win32::DllSearch::SystemFolderOnly);
    HMODULE after = LoadLibraryW(kPlanted);
    EXPECT_EQ(after, nullptr) << "loaded from beside the executable";
    if (after) FreeLibrary(after);

    // The system's own DLLs are still found by name.
    HMODULE system = LoadLibraryW(L"msimg32.dll");
    EXPECT_NE(system, nullptr);
    if (system) FreeLibrary(system);
}

} // namespace
