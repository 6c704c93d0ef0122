// The installer's external user interface: the handler Windows Installer calls
// with every message of an installation, the progress arithmetic it keeps, and the answers
// it gives (message boxes, or in a silent run the silent answers).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/installer_api.hpp"

namespace setup {

// Message kinds (INSTALLMESSAGE_*), the top byte of a message type.
namespace installer_message {
enum : uint32_t {
  FatalExit = 0x00000000,
  Error = 0x01000000,
  Warning = 0x02000000,
  User = 0x03000000,
  Info = 0x04000000,
  FilesInUse = 0x05000000,
  ResolveSource = 0x06000000,
  OutOfDiskSpace = 0x07000000,
  ActionStart = 0x08000000,
  ActionData = 0x09000000,
  Progress = 0x0A000000,
  CommonData = 0x0B000000,
  Initialize = 0x0C000000,
  Terminate = 0x0D000000,
  ShowDialog = 0x0E000000,
};
}  // namespace installer_message

// Every message kind but files-in-use: the filter given to MsiSetExternalUIA and the log mode
// of MsiEnableLogA.
constexpr uint32_t kInstallerMessageFilter = 0x7FDF;

// Message-box answers and icons (the Windows values).
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr uint32_t kMbIconError = 0x10;
constexpr uint32_t kMbIconQuestion = 0x20;
constexpr uint32_t kMbIconExclamation = 0x30;

// The progress tracking of the installer's messages; it lives from one installer run to the next.
struct InstallerProgress {
  int32_t position = 0;
  int32_t maximum = 0;
  int32_t minimum = 0;
  int32_t step = 0;
  int32_t direction = 0;  // +1 forward, -1 backward, 0 until the first reset
  std::string action_text;
};

// The four integer fields of a progress message ("1: 0 2: 1500 3: 0 4: 1 "); fields not
// present are 0, and a field that is no decimal integer makes all four 0.
std::array<int32_t, 4> ReadProgressFields(std::string_view text);
// A progress message's fields applied to the tracking (reset, action information, progress
// report, progress addition).
void ApplyProgressFields(InstallerProgress& progress, const std::array<int32_t, 4>& fields);
// An action-start message's description: the text after its first full stop and the
// character that follows it; a text without a full stop is its own description.
std::string ActionStartText(std::string_view message);

// What the handler needs from the installer run: the message boxes and the published
// progress.
class InstallerMessageHost {
 public:
  virtual ~InstallerMessageHost() = default;
  // A message box (MB_* flags in `type`) owned by `owner`; the button pressed, 0 when none.
  virtual int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type, uintptr_t owner) = 0;
  // Publishes the progress state; false when the run has been cancelled.
  virtual bool ReportInstallerProgress(const std::string& text, int32_t position, int32_t maximum,
                                       int32_t minimum) = 0;
};

// The external handler. It runs on the installer thread; it does no file or network work.
class InstallerMessageHandler : public InstallerMessageSink {
 public:
  InstallerMessageHandler(InstallerProgress& progress, InstallerMessageHost& host) : progress_(progress), host_(host) {}

  // Message-box settings: the silent flag and caption from the run's variables, the owner
  // from the displayed non-modal dialog. Without message boxes (silent, or a run without
  // dialogs) the silent answers are given.
  bool silent = false;
  bool can_show_boxes = true;
  std::string caption;
  uintptr_t owner = 0;
  // The text of the last fatal-exit or error message.
  std::string last_error;

  int OnInstallerMessage(uint32_t type, const char* text) override;

 private:
  int Box(const std::string& text, uint32_t flags, uint32_t icon, int silent_answer);

  InstallerProgress& progress_;
  InstallerMessageHost& host_;
};

}  // namespace setup
