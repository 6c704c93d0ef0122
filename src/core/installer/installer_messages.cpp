/*
 * Answers the messages of a running installation and keeps its progress up to date.
 * OnInstallerMessage splits each message into kind and box flags, then shows a box, changes the
 * progress or just acknowledges it. Progress texts go through ReadProgressFields to
 * ApplyProgressFields, whose step and direction steer later messages, so the order of messages
 * matters. The progress belongs to the caller and is published after each message, when the host
 * may cancel the run.
 */
#include "installer/installer_messages.hpp"

#include <algorithm>
#include <optional>

#include "support/message_table.hpp"

namespace setup {

namespace {

// A decimal integer: an optional minus sign and 1 to 10 digits that fit 32 bits.
std::optional<int32_t> DecimalValue(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // Ten digits at most keep the sum far inside 64 bits; the 32-bit range is checked after the sign
  // is applied, so "-2147483648" is accepted.
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

std::array<int32_t, 4> ReadProgressFields(std::string_view text) {
  std::array<int32_t, 4> fields{0, 0, 0, 0};
  for (int32_t& field : fields) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) break;
    // Everything up to the colon and the character after it goes.
    text.remove_prefix(std::min(text.size(), colon + 2));
    const size_t space = text.find(' ');
    const std::string_view value = text.substr(0, space);
    const auto number = DecimalValue(value);
    if (!number) return {0, 0, 0, 0};
    field = *number;
  }
  return fields;
}

void ApplyProgressFields(InstallerProgress& p, const std::array<int32_t, 4>& f) {
  switch (f[0]) {
    case 0:  // reset
      p.minimum = 0;
      // A total of 0 keeps the previous maximum.
      if (f[1] != 0) p.maximum = f[1];
      p.position = 0;
      if (f[2] == 0) p.direction = 1;
      else if (f[2] == 1) p.direction = -1;
      break;
    case 1:  // action information
      // With f[2] at 1, each later action-data message moves the position by f[1]; with 0 those
      // messages leave it alone.
      if (f[2] == 0) p.step = 0;
      else if (f[2] == 1) p.step = f[1];
      break;
    case 2:  // progress report
      // After a forward reset, a report of 250 moves the position from 0 to 250. Before the first
      // reset the direction is 0, so a report adds nothing.
      p.position += p.direction * f[1];
      break;
    case 3:  // progress addition
      p.maximum += f[1];
      break;
    default:
      break;
  }
}

std::string ActionStartText(std::string_view message) {
  const size_t stop = message.find('.');
  if (stop == std::string_view::npos) return std::string(message);
  // For "Action. Copying" the stop is at 6 and the text starts at 8, giving "Copying". A message
  // that ends at its stop gives an empty text.
  const size_t start = stop + 2;
  return start >= message.size() ? "" : std::string(message.substr(start));
}

int InstallerMessageHandler::Box(const std::string& text, uint32_t flags, uint32_t icon, int silent_answer) {
  if (silent || !can_show_boxes) return silent_answer;
  return host_.ShowMessageBox(text, caption, flags | icon, owner);
}

int InstallerMessageHandler::OnInstallerMessage(uint32_t type, const char* raw) {
  const std::string_view text = raw ? raw : "";
  // A type of 0x01000010 splits into kind 0x01000000, an error, and flags 0x10 for the message
  // box.
  const uint32_t kind = type & 0xFF000000u;
  const uint32_t flags = type & 0x00FFFFFFu;
  namespace m = installer_message;
  int answer = 0;
  switch (kind) {
    case m::FatalExit:
      last_error = std::string(text);
      answer = Box(Msg(msg::FatalError) + "\r\r" + std::string(text), flags, kMbIconError, 0);
      break;
    case m::Error:
      last_error = std::string(text);
      answer = Box(Msg(msg::Error) + "\r\r" + std::string(text), flags, kMbIconError, kIdOk);
      break;
    case m::Warning:
      answer = Box(Msg(msg::Warning) + "\r\r" + std::string(text), flags, kMbIconExclamation, kIdOk);
      break;
    case m::User:
      answer = Box(std::string(text), flags, kMbIconQuestion, kIdOk);
      break;
    case m::OutOfDiskSpace:
      answer = Box(Msg(msg::OutOfDiskSpace) + "\r\r" + std::string(text), flags, kMbIconError, kIdOk);
      break;
    case m::ResolveSource:
      answer = 0;  // the installer resolves the source itself
      break;
    case m::ActionStart:
      progress_.action_text = ActionStartText(text);
      answer = kIdOk;
      break;
    case m::ActionData:
      progress_.action_text = std::string(text);
      progress_.position += progress_.step;
      answer = kIdOk;
      break;
    case m::Progress:
      // An empty text must be skipped: its fields would all be 0, which ApplyProgressFields takes
      // as a reset that puts the position back to 0.
      if (!text.empty()) ApplyProgressFields(progress_, ReadProgressFields(text));
      answer = kIdOk;
      break;
    case m::Info:
    case m::CommonData:
    case m::Initialize:
    case m::Terminate:
    case m::ShowDialog:
      answer = kIdOk;
      break;
    // Files-in-use messages end up here too; 0 tells Windows Installer that the handler took no
    // action.
    default:
      answer = 0;
      break;
  }
  // Kinds that change no progress reach this call as well, so a cancelled run is noticed at the
  // next message of whatever kind. Cancelling overrides the answer chosen above, even one the user
  // gave in a box.
  if (!host_.ReportInstallerProgress(progress_.action_text, progress_.position, progress_.maximum, progress_.minimum))
    return kIdCancel;
  return answer;
}

}  // namespace setup
