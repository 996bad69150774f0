// The exported functions of the browser library ("zav_libcef.dll", beside the executable in
// the folder "cef") that the launcher calls when it starts and ends the browser platform.
#pragma once

#include <cstddef>

// The library's settings record: the caller zero-fills it and sets `size`.
struct cef_settings_t {
  size_t size;
  // Non-zero: the library runs its own message loop on its own thread.
  int multi_threaded_message_loop;
  // Folders and files inside the data folder.
  const wchar_t* cache_path;
  const wchar_t* log_file;
};

// Makes the library's windows and rendering aware of the monitor's DPI.
void cef_enable_highdpi_support();
// Non-zero when the library started.
int cef_initialize(const cef_settings_t* settings);
// Ends what cef_initialize started; only after it succeeded.
void cef_shutdown();
