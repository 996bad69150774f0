#include "launcher/update/pre_download_takeover.h"

#include "base/path_text.h"
#include "base/safe_relative_path.h"
#include "base/whole_file.h"
#include "launcher/core/launcher_data.h"
#include "launcher/download/download_manager.h"
#include "launcher/download/local_file.h"
#include "launcher/download/resume_record.h"

bool TakePreDownloadedFile(const std::string& preDownloadFolder, const std::string& updateFolder,
                           const std::string& name, const std::string& md5) {
  if (!IsMd5FileName(md5) || !IsSafeRelativePath(name)) return false;
  const std::string source = NormalizePath(preDownloadFolder, true) + md5;
  const std::string target = NormalizePath(updateFolder, true) + NormalizePath(name, false);
  const std::string sourceRecord = ResumeRecordPath(source);
  const std::string targetRecord = ResumeRecordPath(target);
  if (!FileOpensForReading(source)) return false;
  const bool sourceUnfinished = FileOpensForReading(sourceRecord);

  if (FileOpensForReading(target)) {
    // A finished target: its transfer checks it and is done at once.
    if (!FileOpensForReading(targetRecord)) return false;
    // Both unfinished and of the same content: the update's own progress is kept.
    if (sourceUnfinished && DownloadManager::Instance().HasResumeFile(target, md5)) return false;
    DeleteLocalFile(target);
  } else {
    CreateParentFolder(target);
  }
  DeleteLocalFile(targetRecord);
  if (!MoveLocalFile(source, target)) return false;
  if (sourceUnfinished) {
    MoveLocalFile(sourceRecord, targetRecord);
    return false;
  }
  // The file moved over complete counts as fetched, unless the servers ask for a check: then
  // its transfer checks its MD5 (off the worker) before anything is fetched, and fetches it
  // again only when it is damaged.
  return !LauncherData::Instance().PreDlcCheck;
}
