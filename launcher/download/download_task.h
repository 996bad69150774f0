// One segment transfer of a file download, and the request a file download was made with.
// Tasks are created and owned by the DownloadManager and touched only on the worker thread
// (the manager's lock guards the list of active tasks, not the tasks).
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "launcher/download/curl_handles.h"
#include "launcher/download/download_callbacks.h"
#include "base/file_handle.h"
#include "launcher/download/file_writes.h"
#include "launcher/download/transfer_meter.h"

// The base URLs a file is fetched from. Each file keeps the copy it was queued with, so a
// caller that changes the manager's mirrors later does not move its index.
using MirrorList = std::shared_ptr<const std::vector<std::string>>;

// The arguments of one DownloadManager::DownloadFile.
struct FileRequest {
  std::string urlPath;
  std::string localPath;
  std::string pathKey;  // the local path made absolute: one key for every spelling of it
  std::string md5;
  int64_t size = 0;
  FileDoneCallback fileDone = nullptr;
  SpeedCallback speedCallback = nullptr;
  int32_t user = 0;
  int32_t attempt = 0;
  int32_t mirrorIndex = 0;
  MirrorList mirrors;
};

struct DownloadTask {
  std::string urlPath;    // the file's path below a mirror's base URL
  std::string localPath;  // the file on disk
  std::string pathKey;    // the file's FileRequest::pathKey
  std::string md5;        // expected MD5 of the whole file; empty: no check
  EasyHandle handle;      // from the manager's pool while the task is started
  // Open while the task is started; the file's queued writes keep it until they are done.
  std::shared_ptr<FileHandle> file;
  // The file's write queue, from the task's first start.
  std::shared_ptr<FileWrites> writes;
  int32_t attempt = 0;    // failed attempts on the current mirror
  int32_t mirrorIndex = 0;
  int32_t user = 0;
  uint32_t lastFlushTick = 0;  // when the file was last flushed and the record updated
  int32_t segmentIndex = 0;
  int64_t begin = 0;  // next offset to fetch; the segment is complete when begin > end
  int64_t end = -1;   // last offset of the segment, inclusive
  int64_t fileSize = 0;
  char errorBuffer[CURL_ERROR_SIZE] = {};  // libcurl's text of the last transfer's error
  FileDoneCallback fileDone = nullptr;
  SpeedCallback speedCallback = nullptr;
  MirrorList mirrors;

  // The task fetches the whole file from its begin on, whatever its segment: a mirror
  // answered a range with the whole file. Its progress is recorded as that of every segment
  // of the file's layout.
  bool wholeFile = false;
  // Another task of the file took it over whole: this one ends without a word.
  bool superseded = false;

  // State of the running transfer.
  int64_t beginAtStart = 0;      // begin when the transfer started
  int64_t remainingAtStart = 0;  // bytes the segment still needed then
  int64_t attemptProgress = 0;   // bytes the attempt gained for the file (after any losses)
  int64_t recordedBegin = 0;     // begin as the resume record last heard it
  int64_t answerStart = -1;      // first offset of the answer's Content-Range, -1 without one
  int64_t answerTotal = -1;  // the whole file's size as that Content-Range gives it, -1 without
  // Started to share the mirror's connection once that turns out to multiplex (HTTP/2): until
  // then it waits for the connection being set up instead of opening one of its own.
  bool waitsToShare = false;
  bool answerBegan = false;  // a status line has arrived
  bool heldForStep = false;  // paused because the step had run its time
  bool heldForWrites = false;  // paused while its file's write queue is full
  bool answerChecked = false;
  bool answerAccepted = false;
  TransferMeter meter;  // the speed limit
};
