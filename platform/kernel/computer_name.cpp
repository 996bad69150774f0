/*
 * Derives a NetBIOS-style computer name from the host name: the part before the first dot, cut to
 * the Windows limit and upper-cased.
 */
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>

#include <windows.h>

namespace {

std::string NetBiosNameFromHostName(std::string hostName) {
  hostName = hostName.substr(0, hostName.find('.'));
  if (hostName.size() > MAX_COMPUTERNAME_LENGTH) hostName.resize(MAX_COMPUTERNAME_LENGTH);
  for (char& c : hostName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hostName;
}

}  // namespace

BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
  if (!nSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char hostName[256] = {};
  // The last byte is held back and stays zero, so a truncated name is still terminated.
  if (gethostname(hostName, sizeof hostName - 1) != 0) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  const std::string name = NetBiosNameFromHostName(hostName);
  // The size must include the terminator: a four-letter name needs 5, while success reports 4.
  if (!lpBuffer || *nSize <= name.size()) {
    *nSize = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::memcpy(lpBuffer, name.c_str(), name.size() + 1);
  *nSize = static_cast<DWORD>(name.size());
  return TRUE;
}
