// VerifyVersionInfoW and VerSetConditionMask.
#include <windows.h>

#include <atomic>

#include "platform/registry/registry_seed.h"
#include "platform/testing/version.h"

namespace {

std::atomic<DWORD> g_major{platform::kWindowsMajorVersion};
std::atomic<DWORD> g_minor{platform::kWindowsMinorVersion};

// The mask keeps three bits per type, in the order of the type bits.
int ConditionShift(DWORD type) {
  // Counts how far the type bit lies above bit 0: VER_MAJORVERSION (2) gives shift 3,
  // VER_SERVICEPACKMAJOR (0x20) gives 15.
  int shift = 0;
  while (type > 1) {
    type >>= 1;
    ++shift;
  }
  return shift * 3;
}

BYTE ConditionOf(ULONGLONG mask, DWORD type) { return static_cast<BYTE>((mask >> ConditionShift(type)) & 7); }

// The comparison is the machine's version against the requested one, so VER_GREATER means the
// machine is newer. A condition of 0, left where the mask was never set, holds for nothing.
bool Holds(int comparison, BYTE condition) {
  switch (condition) {
    case VER_EQUAL: return comparison == 0;
    case VER_GREATER: return comparison > 0;
    case VER_GREATER_EQUAL: return comparison >= 0;
    case VER_LESS: return comparison < 0;
    case VER_LESS_EQUAL: return comparison <= 0;
    default: return false;
  }
}

int Compare(DWORD a, DWORD b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

namespace platform::testing {

void SetWindowsVersion(DWORD major, DWORD minor) {
  g_major = major;
  g_minor = minor;
}

void ResetWindowsVersion() { SetWindowsVersion(kWindowsMajorVersion, kWindowsMinorVersion); }

}  // namespace platform::testing

ULONGLONG WINAPI VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition) {
  // All types named in one call get the same condition; type bits above VER_SERVICEPACKMAJOR are
  // passed over.
  for (DWORD type = 1; type && type <= VER_SERVICEPACKMAJOR; type <<= 1) {
    if (!(typeMask & type)) continue;
    int shift = ConditionShift(type);
    // The old three bits are cleared first, so a later call for the same type replaces its
    // condition instead of mixing with it.
    conditionMask = (conditionMask & ~(ULONGLONG{7} << shift)) | (ULONGLONG{condition & 7u} << shift);
  }
  return conditionMask;
}

BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW info, DWORD typeMask, ULONGLONG conditionMask) {
  if (!info || !(typeMask & (VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Major, minor and service pack are one version: the first that differs decides, under the
  // condition of the highest type named.
  int comparison = 0;
  BYTE condition = 0;
  if (typeMask & VER_MAJORVERSION) {
    condition = ConditionOf(conditionMask, VER_MAJORVERSION);
    comparison = Compare(g_major, info->dwMajorVersion);
  }
  // Lower parts count only on a tie. With the machine set to 6.1 and "at least 5.2" asked, 6
  // against 5 settles it, and minor 1 against 2 is not looked at.
  if (comparison == 0 && (typeMask & VER_MINORVERSION)) {
    if (!condition) condition = ConditionOf(conditionMask, VER_MINORVERSION);
    comparison = Compare(g_minor, info->dwMinorVersion);
  }
  if (comparison == 0 && (typeMask & VER_SERVICEPACKMAJOR)) {
    if (!condition) condition = ConditionOf(conditionMask, VER_SERVICEPACKMAJOR);
    // The machine counts as having no service pack, so asking for at least service pack 1 of its
    // own major and minor version fails.
    comparison = Compare(0, info->wServicePackMajor);
  }
  if (Holds(comparison, condition)) return TRUE;
  // A well-formed question answered with no ends here, so callers can tell it from
  // ERROR_INVALID_PARAMETER above.
  SetLastError(ERROR_OLD_WIN_VERSION);
  return FALSE;
}
