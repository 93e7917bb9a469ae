// Where the process looks for a DLL that is loaded by name (by the program or by a system DLL
// on its behalf): only in the system folder, so that no DLL lying in the program's folder, the
// current directory or on PATH is loaded in place of a system one.
#pragma once

namespace moyuan::win32 {

enum class DllSearch {
    SystemFolderOnly,       // SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) took effect
    WithoutCurrentDirectory // a Windows 7 without that call: at least the current directory is out
};

// Called first thing in the process. SetDefaultDllDirectories is looked up at run time, so
// a Windows 7 without update KB2533623 still starts the program.
DllSearch restrictDllSearch();

} // namespace moyuan::win32
