// libcurl's process-wide state. It must be set up before any thread makes a transfer and torn
// down after the last user of it is gone: the program holds one as its first global object, so
// it outlives the download manager and every other singleton created on first use.
#pragma once

class CurlGlobal {
 public:
  CurlGlobal();
  ~CurlGlobal();
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
};
