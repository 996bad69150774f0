// Compiler intrinsics: __cpuid.
#pragma once

#include <cpuid.h>

#include <windows.h>

namespace platform {

// Runs the CPUID instruction for `leaf` (sub-leaf 0) into EAX, EBX, ECX, EDX.
inline void CpuidRegisters(int registers[4], int leaf) {
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid_count(static_cast<unsigned int>(leaf), 0, eax, ebx, ecx, edx);
  registers[0] = static_cast<int>(eax);
  registers[1] = static_cast<int>(ebx);
  registers[2] = static_cast<int>(ecx);
  registers[3] = static_cast<int>(edx);
}

}  // namespace platform

// GCC's <cpuid.h> has a five-argument macro of this name; the Windows intrinsic takes the
// register array, so the macro gives way to it once the helper above has been defined.
#undef __cpuid

// Fills cpuInfo with EAX, EBX, ECX and EDX of CPUID leaf function_id.
inline void __cpuid(int cpuInfo[4], int function_id) { platform::CpuidRegisters(cpuInfo, function_id); }
