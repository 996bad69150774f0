// The language-table keys of the texts that the model and the update engine show themselves
// (the windows name their own keys in their layouts).
#pragma once

// Titles.
inline constexpr const wchar_t* kErrorNoticeKey = L"STRING_ERROR_NOTICE";
inline constexpr const wchar_t* kUpdateNoticeKey = L"STRING_UPDATE_NOTICE";

// Buttons.
inline constexpr const wchar_t* kConfirmKey = L"STRING_CONFIRM";
inline constexpr const wchar_t* kCancelKey = L"STRING_CANCEL";
inline constexpr const wchar_t* kContinueDownloadKey = L"STRING_DOWNLOAD_CONTINUE";
inline constexpr const wchar_t* kRetryKey = L"STRING_ERROR_RETRY";

// Contents.
inline constexpr const wchar_t* kUpdateErrorKey = L"STRING_ERROR_UPDATE";
// A launcher update waits for a restart.
inline constexpr const wchar_t* kLauncherUpdatedKey = L"STRING_UPDATE_LAUNCHER";
// The installed version map could not be read to start the game.
inline constexpr const wchar_t* kCheckGameFailedKey = L"STRING_ERROR_CHECK_GAME_FAILED";
inline constexpr const wchar_t* kTooManyGamesKey = L"STRING_ERROR_EXCEED_MAX_GAME_INSTANCE";
inline constexpr const wchar_t* kInvalidDiskSpaceKey = L"STRING_ERROR_INVALID_DISKSPACE";
// "{p2}" is the room needed, "{p1}" the drive.
inline constexpr const wchar_t* kNeedDiskSpaceForUpdateKey = L"STRING_ERROR_NEED_DISKSPACE_R";
inline constexpr const wchar_t* kNeedSpaceDrivePlaceholder = L"{p1}";
inline constexpr const wchar_t* kNeedSpaceAmountPlaceholder = L"{p2}";
// One string placeholder ("%s"): the room needed.
inline constexpr const wchar_t* kNeedDiskSpaceForInstallKey = L"STRING_ERROR_NEED_DISKSPACE";
// Why an offered pre-download is refused: it is older than the update the servers offer now;
// it is not newer than the installed game; it is newer than that update, which comes first.
inline constexpr const wchar_t* kPreDownloadOutdatedKey = L"STRING_ERROR_DLC_OUTDATED";
inline constexpr const wchar_t* kPreDownloadNotNewerKey = L"STRING_ERROR_DLC_LAST";
inline constexpr const wchar_t* kPreDownloadUpdateFirstKey = L"STRING_ERROR_DLC_FIRST";
// A game update begins while a pre-download of the same version is unfinished.
inline constexpr const wchar_t* kPreDownloadClosedKey = L"STRING_ERROR_DLC_CLOSE";
