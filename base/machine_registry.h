// Machine-wide registry values and the system facts read from them.
#pragma once

#include <cstdint>
#include <string>

inline constexpr const wchar_t* kWindowsVersionKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\";
inline constexpr const wchar_t* kProcessorKey = L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\";

// A string value under HKEY_LOCAL_MACHINE (64-bit view), at most 259 bytes; empty on any
// failure, and for a value that is not a string.
std::string ReadMachineRegistryString(const std::wstring& subkey, const std::string& valueName);

// A 32-bit value under HKEY_LOCAL_MACHINE (64-bit view) as decimal text; "0" on any failure,
// and for a value that is not a 32-bit number.
std::string ReadMachineRegistryNumber(const std::wstring& subkey, const std::string& valueName);

// Stores a string value under HKEY_LOCAL_MACHINE in `key`, or in `fallback` (when not empty)
// where `key` cannot be opened. 0 when the stored value already equals `value` (nothing is
// written), 1 when it was written, -1 when no key could be opened for writing or the write
// failed.
int32_t SetMachineRegistryString(const std::wstring& key, const std::wstring& fallback,
                                 const std::wstring& valueName, const std::wstring& value);

// Deletes a value under HKEY_LOCAL_MACHINE in `key`, or in `fallback` (when not empty) where
// `key` cannot be opened for writing. True when the value was deleted.
bool DeleteMachineRegistryValue(const std::wstring& key, const std::wstring& fallback,
                                const std::wstring& valueName);

// "major.minor.build" of the running Windows ("10.0.19045").
std::string GetOsVersionString();

// The processor's name as the system reports it.
std::string GetCpuName();
