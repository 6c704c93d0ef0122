#include "support/message_table.hpp"

#include <array>

#include "base/byte_source.hpp"
#include "base/error.hpp"
#include "base/text.hpp"

namespace setup {

namespace {

// "\x99" is the trade-mark sign of the Windows-1252 code page.
const std::array<const char*, kMessageCount> kDefaults = {
    "Please install the common controls update from Microsoft before attempting to install this product.",
    "Setup resource not found",
    "Setup resource decompression failure",
    "Setup database not found",
    "Runtime error in install: ",
    "bytes",
    "KB",
    "KB",
    "Attempting to get value of undefined variable ",
    "Attempting to set value of undefined variable ",
    "Copying: ",
    "Unable to copy installation data to local folders",
    "Downloading Web Media: ",
    "Unable to download installation data from the web",
    "Extracting Web Media: ",
    "Unable to extract installation data downloaded from the web",
    "Please locate your original setup sources to continue operation",
    "Original setup sources required to complete operation, sources not found",
    "General setup failure",
    "Runtime error in setup script:",
    "% complete",
    "bytes received",
    "Corvane Wizard",
    "Corvane\x99 is preparing the Corvane\x99 Installation Wizard which will install this application. Please wait.",
    "Retry Download?",
    "Downloading of installation data from the web has failed. Would you like to try again?",
    " Proxy Information (optional) ",
    "Proxy &Server:",
    "Proxy &Port:",
    "If you choose No, setup will exit. However, you will be able to resume your download from where it left off when you re-run setup.",
    "&Yes",
    "&No",
    "Retry Extraction?",
    "Extraction of installation data downloaded from the web has failed. What would you like to do?",
    "&Download a fresh copy of the installation data.",
    "Try to &extract the existing download data again.",
    "If you choose Cancel, setup will exit. Your existing download data will be preserved.",
    "&OK",
    "&Cancel",
    "Are you sure you want to cancel?",
    "Proxy &User:",
    "Proxy Pass&word:",
    "Fatal Error",
    "Error",
    "Warning",
    "Message",
    "Files in Use",
    "Out of Disk Space",
    "Downloading of installation data from the web has failed. Please make sure you are connected to the Internet.",
    "Would you like to:",
    "Try to &resume the broken download?",
    "Download a &new copy of the data instead?",
    "If you choose Cancel, setup will exit. However, you will be able to resume your download from where it left off when you re-run setup.",
    "A previously executed setup still has pending operations on the system. Please restart your computer before attempting to install this product.",
};

// The position is the status number itself, counted from 0, unlike the messages, whose numbers
// start at 1. Status 5 is therefore "Transferring data", and inserting or reordering an entry
// shifts the meaning of those after it.
const std::array<std::string, kDownloadStatusCount> kStatusTexts = {
    "",
    "Locating resource",
    "Connecting to",
    "Redirecting to",
    "Beginning data transfer",
    "Transferring data",
    "Finishing data transfer",
    "Beginning component download",
    "Installing components",
    "Finishing component download",
    "Resuming broken download",
    "Requesting data",
    "CLASSID available",
    "Download data recognized",
    "Saving download information",
    "Beginning synchronous operation",
    "Finishing synchronous operation",
    "Beginning data upload",
    "Uploading data",
    "Finishing data upload",
    "Protocol CLASSID",
    "Encoding",
    "Download data recognized and verified",
    "Class install location",
    "Decoding",
    "Loading data handler",
    "Content disposition attach",
    "Download data filtered",
    "CLSID can instantiate",
    "COM services unavailable",
    "Direct bind",
    "Unrecognized download data",
    "Detecting proxy information",
    "Accept ranges",
};

// The working copy is filled at the first call, whichever function makes it, so no explicit
// initialisation is needed. Each default must be present: a list shorter than kMessageCount would
// still compile but leave null pointers, from which no std::string can be built.
std::array<std::string, kMessageCount>& Table() {
  static std::array<std::string, kMessageCount> table = [] {
    std::array<std::string, kMessageCount> t;
    for (int i = 0; i < kMessageCount; ++i) t[i] = kDefaults[i];
    return t;
  }();
  return table;
}

// The lookups return references, so the empty answer has to be an object that outlives the call; a
// temporary would leave the caller with a dangling reference.
const std::string kNone;

}  // namespace

const std::string& Msg(int line) {
  return (line >= 1 && line <= kMessageCount) ? Table()[line - 1] : kNone;
}

// Checked against the list's bounds, so a status outside them gives an empty text, just as status
// 0 does, instead of reading past the array.
const std::string& DownloadStatusText(int status) {
  return (status >= 0 && status < kDownloadStatusCount) ? kStatusTexts[status] : kNone;
}

// The table lives as long as the process, so texts loaded for one run would otherwise still be in
// place for the next.
void ResetMessages() {
  for (int i = 0; i < kMessageCount; ++i) Table()[i] = kDefaults[i];
}

// Nothing is merged with what was there: a text of 10 lines fills entries 1 to 10 and blanks 11 to
// 54, rather than leaving the English defaults in them. Line order is thus the only link between a
// translation and its number.
void LoadLanguageText(const std::string& text) {
  std::vector<std::string> lines = SplitLines(text);
  for (int i = 0; i < kMessageCount; ++i)
    Table()[i] = i < static_cast<int>(lines.size()) ? lines[i] : std::string();
}

void LoadLanguageFile(const std::string& path) {
  std::string text;
  if (!ReadWholeFile(path, text)) throw Error("Cannot open file \"" + path + "\"");
  LoadLanguageText(text);
}

}  // namespace setup
