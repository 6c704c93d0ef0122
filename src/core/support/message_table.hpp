// The setup's own texts: 54 translatable texts, replaced one for one from a language file,
// 34 fixed download status texts and the title of the setup's error boxes.
#pragma once
#include <string>

#include "base/error.hpp"

namespace setup {

// Title of the setup's own error boxes (not translated).
inline constexpr const char* kErrorBoxTitle = "Corvane";

constexpr int kMessageCount = 54;
constexpr int kDownloadStatusCount = 34;

// Translatable text by its line number in the language file (1..54); "" for other numbers.
const std::string& Msg(int line);

// The text for a download bind status (0..33); "" for other numbers.
const std::string& DownloadStatusText(int status);

// Replaces the 54 texts from the file's lines, in order, without trimming; texts the file
// does not reach become empty; lines after the 54th are ignored. Throws Error
// when the file cannot be opened.
void LoadLanguageFile(const std::string& path);
// The same from text already in memory.
void LoadLanguageText(const std::string& text);

// Puts the English defaults back (start of a run; tests).
void ResetMessages();

// Line numbers of texts that other parts name in code.
namespace msg {
enum : int {
  CommonControlsUpdate = 1,
  ResourceNotFound = 2,
  ResourceDecompressionFailure = 3,
  DatabaseNotFound = 4,
  RuntimeErrorInInstall = 5,
  Bytes = 6,
  KiloBytes = 7,
  MegaBytes = 8,
  GetUndefinedVariable = 9,
  SetUndefinedVariable = 10,
  Copying = 11,
  CopyFailed = 12,
  DownloadingWebMedia = 13,
  DownloadFailed = 14,
  ExtractingWebMedia = 15,
  ExtractFailed = 16,
  LocateSources = 17,
  SourcesNotFound = 18,
  GeneralSetupFailure = 19,
  RuntimeErrorInScript = 20,
  PercentComplete = 21,
  BytesReceived = 22,
  WizardCaption = 23,
  WizardPreparing = 24,
  RetryDownloadCaption = 25,
  RetryDownloadQuestion = 26,
  ProxyGroup = 27,
  ProxyServer = 28,
  ProxyPort = 29,
  RetryDownloadNoNote = 30,
  Yes = 31,
  No = 32,
  RetryExtractionCaption = 33,
  RetryExtractionQuestion = 34,
  DownloadFreshCopy = 35,
  ExtractAgain = 36,
  RetryExtractionCancelNote = 37,
  Ok = 38,
  Cancel = 39,
  ConfirmCancel = 40,
  ProxyUser = 41,
  ProxyPassword = 42,
  FatalError = 43,
  Error = 44,
  Warning = 45,
  Message = 46,
  FilesInUse = 47,
  OutOfDiskSpace = 48,
  DownloadFailedCheckConnection = 49,
  WouldYouLike = 50,
  ResumeDownload = 51,
  DownloadNewCopy = 52,
  RetryResumeCancelNote = 53,
  PendingOperations = 54,
};
}  // namespace msg

}  // namespace setup
