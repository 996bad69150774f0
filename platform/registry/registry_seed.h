// What a fresh session's registry holds: the values the system reads of a Windows 10 machine
// and the keys it writes into, which exist on every Windows installation.
#pragma once

#include <windows.h>

#include "platform/registry/registry_store.h"

namespace platform {

inline constexpr DWORD kWindowsMajorVersion = 10;
inline constexpr DWORD kWindowsMinorVersion = 0;
inline constexpr DWORD kWindowsBuildNumber = 19045;

inline constexpr const wchar_t* kCryptographyKey = L"HKLM\\SOFTWARE\\Microsoft\\Cryptography";
inline constexpr const wchar_t* kProcessorKey = L"HKLM\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
inline constexpr const wchar_t* kCurrentVersionKey = L"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

RegistryContents SeedRegistry();

// The GUID of this installation: /etc/machine-id in GUID form, random without one.
std::wstring MachineGuid();
// The processor's marketing name from /proc/cpuinfo.
std::wstring ProcessorName();

}  // namespace platform
