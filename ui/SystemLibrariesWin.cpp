// The program's load configuration, which tells Windows to take the libraries the program imports from the
// system folder alone. Windows otherwise looks for a library that is not one of its known DLLs (VERSION.dll,
// dwmapi.dll, UxTheme.dll, ... which Qt imports) in the program's own folder first, so that a DLL of that
// name lying beside the program, say in a Downloads folder the zip was unpacked into, would be loaded and
// run in its place. Windows reads DependentLoadFlags from Windows 10 version 1607 on, which the program
// needs anyway.
//
// Microsoft's linker points the program file's load configuration entry at the structure a program defines
// as _load_config_used (the MinGW-w64 runtime defines none); MinGW's (GNU ld 2.40) leaves the entry empty,
// and packaging/windows/pe_load_configuration.py fills it in after linking, with the size from the
// structure's first field. MinGW-w64's winnt.h has only the older layout, without DependentLoadFlags, so the
// layout is written out here, up to GuardFlags, the size Windows 8.1 and 10 programs have (0x94).
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace {

struct LoadConfiguration {
    std::uint32_t Size;
    std::uint32_t TimeDateStamp;
    std::uint16_t MajorVersion;
    std::uint16_t MinorVersion;
    std::uint32_t GlobalFlagsClear;
    std::uint32_t GlobalFlagsSet;
    std::uint32_t CriticalSectionDefaultTimeout;
    std::uint64_t DeCommitFreeBlockThreshold;
    std::uint64_t DeCommitTotalFreeThreshold;
    std::uint64_t LockPrefixTable;
    std::uint64_t MaximumAllocationSize;
    std::uint64_t VirtualMemoryThreshold;
    std::uint64_t ProcessAffinityMask;
    std::uint32_t ProcessHeapFlags;
    std::uint16_t CSDVersion;
    std::uint16_t DependentLoadFlags;
    std::uint64_t EditList;
    std::uint64_t SecurityCookie;
    std::uint64_t SEHandlerTable;
    std::uint64_t SEHandlerCount;
    std::uint64_t GuardCFCheckFunctionPointer;
    std::uint64_t GuardCFDispatchFunctionPointer;
    std::uint64_t GuardCFFunctionTable;
    std::uint64_t GuardCFFunctionCount;
    std::uint32_t GuardFlags;
};

// Where Windows' own IMAGE_LOAD_CONFIG_DIRECTORY64 has these fields.
static_assert(offsetof(LoadConfiguration, DependentLoadFlags) == 78);
static_assert(offsetof(LoadConfiguration, GuardFlags) == 144);

// Everything else zero: no security cookie for the loader to set (the MinGW-w64 runtime sets its own), no
// control-flow guard tables.
constexpr LoadConfiguration SystemFolderOnly() {
    LoadConfiguration configuration{};
    configuration.Size = offsetof(LoadConfiguration, GuardFlags) + sizeof(configuration.GuardFlags);
    configuration.DependentLoadFlags = LOAD_LIBRARY_SEARCH_SYSTEM32;
    return configuration;
}

}  // namespace

extern "C" const LoadConfiguration _load_config_used = SystemFolderOnly();
