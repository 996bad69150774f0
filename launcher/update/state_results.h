// How results of the DownloadManager reach the state that asked for them. A state hands these
// functions to the download manager as its callbacks, with its own StateId as the cookie.
//
// The main machine's results reach the current state only while it has that id: a result of
// a state that has been replaced is dropped (unless a state of the same id is current again).
// The pre-download machine's results go to the PreDownloadState in its slot, whatever the
// cookie; they are dropped when the slot is empty. The texts are copied before the state is
// called, so a state may cancel the transfer that carries them.
//
// Threads: worker only (inside DownloadManager calls the worker makes).
#pragma once

#include <cstdint>
#include <string>

// The main machine.
void DispatchFileResult(int32_t cookie, int32_t code, const std::string& urlPath, const std::string& message);
void DispatchRequestResult(int32_t cookie, int32_t code, const std::string& url, const char* data, int32_t length,
                           const std::string& error);
void DispatchProbeResult(int32_t cookie, int32_t code, const std::string& url, bool found, const std::string& error);
// Speeds count for the statistics only while a DownloadFilesState (with the cookie's id) is
// current.
void DispatchProgress(int32_t cookie, double bytesPerSecond);

// The pre-download machine.
void DispatchPreDownloadFileResult(int32_t cookie, int32_t code, const std::string& urlPath,
                                   const std::string& message);
void DispatchPreDownloadRequestResult(int32_t cookie, int32_t code, const std::string& url, const char* data,
                                      int32_t length, const std::string& error);
void DispatchPreDownloadProbeResult(int32_t cookie, int32_t code, const std::string& url, bool found,
                                    const std::string& error);
void DispatchPreDownloadProgress(int32_t cookie, double bytesPerSecond);
