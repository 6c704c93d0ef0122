/*
 * Moves the queued pairs into the package's Property table as one transaction. Each pair is tried
 * as an insert and then as an update, and the commit follows only when every pair got in by one of
 * them. Otherwise the database is closed uncommitted, which leaves the package unchanged.
 */
#include "installer/property_queue.hpp"

namespace setup {

namespace {

// Opens, executes with `parameters`, closes; the first failing call's code, 0 on success.
unsigned RunStatement(InstallerApi& installer, MsiHandle database, const char* query,
                      const std::vector<std::string>& parameters) {
  MsiHandle view = 0;
  unsigned result = installer.OpenView(database, query, view);
  if (result != 0) return result;
  result = installer.ExecuteView(view, parameters);
  // The view is closed even when execution failed, and the execution's code takes precedence over
  // the close's.
  const unsigned closed = installer.CloseView(view);
  installer.CloseHandle(view);
  return result != 0 ? result : closed;
}

}  // namespace

bool ApplyQueuedProperties(InstallerApi& installer, InstallerPropertyQueue& queue, const std::string& package,
                           std::string& error) {
  if (queue.Empty()) return true;
  // A copy is needed, because Items returns a reference to the list that Clear empties.
  const std::vector<InstallerProperty> items = queue.Items();
  queue.Clear();
  MsiHandle database = 0;
  unsigned result = installer.OpenDatabaseTransacted(package, database);
  if (result != 0) {
    error = DescribedInstallerError(
        installer, "The installer package " + package + " cannot be opened to write its properties", result);
    return false;
  }
  bool ok = true;
  for (const InstallerProperty& item : items) {
    const unsigned inserted = RunStatement(installer, database, kInsertPropertyQuery, {item.name, item.value});
    // Parameters fill the question marks by position, so the value comes first here.
    const unsigned updated = RunStatement(installer, database, kUpdatePropertyQuery, {item.value, item.name});
    if (inserted != 0 && updated != 0) {
      error = DescribedInstallerError(
          installer, "The property " + item.name + " cannot be written into the installer package", updated);
      ok = false;
      break;
    }
  }
  if (ok) {
    result = installer.CommitDatabase(database);
    if (result != 0) {
      error = DescribedInstallerError(
          installer, "The properties of the installer package " + package + " cannot be saved", result);
      ok = false;
    }
  }
  installer.CloseHandle(database);
  return ok;
}

std::string DescribedInstallerError(InstallerApi& installer, const std::string& what, unsigned code) {
  std::string text = installer.SystemErrorText(code);
  // Code 5 gives "WHAT (error 5: TEXT)", or "WHAT (error 5)" when the system has no text.
  return what + " (error " + std::to_string(code) + (text.empty() ? "" : ": " + text) + ")";
}

}  // namespace setup
