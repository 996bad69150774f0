/*
 * Stores and removes the autostart value under one shared pair of keys, so removal looks where
 * registration wrote.
 */
#include "launcher/core/auto_start.h"

#include "base/machine_registry.h"

bool RegisterAutoStart(const std::wstring& executablePath) {
  return SetMachineRegistryString(kAutoStartKey, kAutoStartFallbackKey, kAutoStartValueName, executablePath) >= 0;
}

void UnregisterAutoStart() { DeleteMachineRegistryValue(kAutoStartKey, kAutoStartFallbackKey, kAutoStartValueName); }
