// The pre-download machine: before a new game version is released, the directory service can
// announce it, and the launcher fetches its changed files ahead of time while the installed
// version stays playable. It runs beside the main machine in its own slot of the model
// (LauncherData::PreDownloadMachine), ticked right after the current state, and walks through
// the numbered steps of PreDownloadStep: the hosts of the "pre_download" answer (else the
// "PreDlcAddr" hosts of "get/urls"), the offered version map, the patch list, the suffix probe
// and the transfers into the version's pre-download folder (pre_download_folder.h). The update
// to that version later takes the files over from there.
//
// The result works as a go signal: above 0 the current step runs on the next tick (a step that
// becomes ready sets the result to its own number); 0 means waiting (in step 5: for the
// transfers); below 0 means failed (step 7), which ends the machine with an error box, or
// silently when there is no message. An error end cancels the transfers still running.
//
// A check that starts pauses it (PauseForCheck) and removes it; the transfers' resume records
// let a later start go on where it stopped. Its results reach it through the pre-download
// dispatchers of state_results.h, whatever state is current.
//
// Threads: worker only, except StopPreDownloadCallback (the error box's, UI thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "launcher/update/state.h"

// The steps, in the order the machine takes them.
enum PreDownloadStep : int32_t {
  kPreDownloadIdle = 0,
  kPreDownloadHostsQuery = 1,
  kPreDownloadUrlsQuery = 2,
  kPreDownloadRemoteMap = 3,
  kPreDownloadPatchList = 4,
  kPreDownloadFiles = 5,
  kPreDownloadFinish = 6,
  kPreDownloadError = 7,
};

// The error texts (State::message); the failed request's text, the parser's text or what was
// refused follows each.
inline constexpr const char* kPreDownloadRequestFailedText = "PreDlc Request:7 Failed:";
inline constexpr const char* kPreDownloadUnknownStepText = " unknown";
inline constexpr const char* kPreDownloadGateParseFailedText = "PreDlc parse gate dlcAddr Failed:";
inline constexpr const char* kPreDownloadMapParseFailedText = "PreDlc parse remote Failed: :";
// Followed by the CompareVersions verdict in decimal.
inline constexpr const char* kPreDownloadCheckFailedText = "PreDlc check failed:";
// An offered map whose version cannot name a folder, or one of whose digests cannot name a
// file, is refused (after kPreDownloadMapParseFailedText) with the version or the path.
inline constexpr const char* kInvalidVersionText = "invalid version ";
inline constexpr const char* kInvalidDigestText = "invalid md5 of ";
// The offered map could not be stored in the version folder, or not marked as complete.
inline constexpr const char* kPreDownloadSaveFailedText = "PreDlc save Failed:";
// The suffix probe had no content server to ask.
inline constexpr const char* kNoProbeMirrorMessage = "ProbeFile URL is empty";

// The speed-limit mode of the pre-download's transfers ("predlcLimit", "predlcSpeed").
inline constexpr int32_t kPreDownloadTransferMode = 1;
// The game downloads' mode, which a check's pause switches back to.
inline constexpr int32_t kGameTransferMode = 0;

class PreDownloadState : public State {
 public:
  // Of the game stage: patches start from the installed game version.
  PreDownloadState();

  int32_t GetId() const override;
  // Creates the pre-download folder and starts at step 1; the main window shows the
  // downloading page.
  void Enter(State* previous) override;
  // Runs the current step while the result says go; polls the transfers in step 5; ends the
  // machine after an error.
  void Tick() override;
  // Stops the transfers when they may still run.
  void Exit(State* next) override;
  void OnFileDownloaded(int32_t code, const std::string& url, const std::string& message) override;
  void OnRequestDone(int32_t code, const std::string& url, const char* data, int32_t length,
                     const std::string& error) override;
  void OnProbeDone(int32_t code, const std::string& url, bool found, const std::string& error) override;
  void OnProgress(double bytesPerSecond) override;

  // Step 2's answer: the "PreDlcAddr" hosts become the content servers.
  void OnDirectoryAnswer(const std::string& body);
  // Step 3's answer: the offered map, its verdict against the installed game and what is to be
  // fetched.
  void OnRemoteMapAnswer(const std::string& body);
  // Queues every file (or its patch) into the version folder under its digest.
  void QueueDownloads();
  // Step 5 while waiting: once every file is in, the offered map is marked complete and the
  // machine goes on to the finish.
  void PollDownloads();
  // Step 6: the offer, or the finished pre-download, is announced and the machine ends.
  void Finish();

  // A check starts (the machine ends right afterwards): while downloading, the transfers stop,
  // the user's wish to have it running is kept for a later restart, and the main window and
  // the game are told that it is paused.
  void PauseForCheck();

  // The current step (PreDownloadStep); changed only through SetStep, which also publishes it.
  int32_t step = kPreDownloadIdle;
  // Files queued and not yet reported successful.
  int32_t pending = 0;
  // The offered version differs from the installed files and its files are not all fetched.
  bool hasFilesToFetch = false;

 private:
  // The request of the current step, or the probe, or the finish.
  void RunStep();
  // The request of a step on the given servers, answered in OnRequestDone.
  void Request(const std::vector<std::string>& servers, const std::string& path);
  // The suffix probe, answered in OnProbeDone.
  void Probe();
  // Ends in step 7 with the message (none: silently) and the detail; the code stays.
  void Fail(const std::string& failureMessage, const std::string& failureDetail);
  // A failed request of steps 2, 3 and later.
  void FailPreDownloadRequest(int32_t requestCode, const std::string& url, const std::string& error);
  // Step 4's answer: the patches from the installed version, or none.
  void ReadPatchList(const std::string& body);
  // Goes on with `next` on the next tick.
  void GoTo(int32_t next);
  // step := next, published to the model (LauncherData::preDownloadStep) for the UI thread.
  void SetStep(int32_t next);
  // The error end: the page is withdrawn and the box shown, or the machine ends at once.
  void EndWithError();
  // The offered map of the complete pre-download is stored under its final name (when it was
  // stored at all). False when it could not be.
  bool MarkComplete();
  // Cancels the transfers this machine queued, when they may still run.
  void StopTransfers(int32_t nextMode);

  // The offered version, once the offered map has been accepted: the name of its folder.
  std::string version_;
  // Transfers were queued and may still run.
  bool transfersQueued_ = false;
};

// The pre-download error box's callback: the machine ends (posted to the worker).
void StopPreDownloadCallback(int32_t answer);

// What the program installs as LaterStates::interruptPreDownload: a PreDownloadState's
// PauseForCheck.
void PausePreDownloadForCheck(State& preDownload);
