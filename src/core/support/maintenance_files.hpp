// What an installation keeps in its Installation Information folder for later runs, and how
// those runs find it: the component-state file BASE.dat and the parameter file BASE.par (their
// text, written and read), the setup copy kept beside them, the removal of all of it, and the
// choice between the per-user and the all-users folder. Apply Changes keeps and erases; the
// start-up of a maintenance run reads.
//
// Both files are 8-bit text with CR LF line ends, carried as the bytes the run holds (the
// system code page). A line holds one value; a value that holds a line break, or a component
// name or state that is exactly "$", cannot be kept in them.
#pragma once
#include <string>

#include "platform/file_system.hpp"
#include "platform/system_info.hpp"
#include "project/setup_project.hpp"

namespace setup {

// BASE.dat: the component names, a line "$", their selection states, a line "$", then the
// TARGETDIR, ALLUSERS and STARTMENU values and the internal data folder's short form.
struct ComponentStateFile {
  StringList names;         // the component table's names, in table order
  StringList states;        // their selection states as the table holds them ("TRUE", "FALSE")
  StringList values;        // TARGETDIR, ALLUSERS, STARTMENU; a file cut short gives fewer
  std::string data_folder;  // written for completeness; no run uses it
  bool operator==(const ComponentStateFile&) const = default;
};
std::string FormatComponentStateFile(const ComponentStateFile& file);
// Never fails: a list without its "$" ends at the end of the text, missing lines are absent.
ComponentStateFile ParseComponentStateFile(const std::string& text);

// The two files of one installation. `parameters` is BASE.par: the parameter record list of the
// run that installed, a property name line followed by its value line.
struct MaintenanceFiles {
  ComponentStateFile components;
  StringList parameters;
  bool operator==(const MaintenanceFiles&) const = default;
};

// Writes folder + base + ".dat" and ".par"; a write that fails is not reported, as for the
// copies beside them.
void WriteMaintenanceFiles(FileSystem& files, const std::string& folder, const std::string& base,
                           const MaintenanceFiles& kept);
// Reads what `folder` holds of them; a file that is missing leaves its part empty.
MaintenanceFiles ReadMaintenanceFiles(FileSystem& files, const std::string& folder, const std::string& base);

// The Installation Information folder whose files count in a maintenance run: the per-user one
// when it holds BASE.dat, else the all-users one.
std::string MaintenanceFolder(FileSystem& files, SystemInfo& system, const SetupProject& project,
                              const std::string& base);

// Keeps the setup in `folder` (created with every missing level) beside its maintenance files:
// copies of the running setup program (`setup_program`, a full path) and of BASE.msi, BASE.res,
// orv.dll and setup.bmp from its folder, each over a target made normal first, results ignored.
void KeepSetupCopy(FileSystem& files, const std::string& folder, const std::string& setup_program);

// The removal's end of the kept data: `folder` emptied and removed or, when files in it are in
// use (the removal was started from it), moved aside as "~N" in the product folder and, with
// the setup program `setup_file_name` and orv.dll in it, deleted at restart.
void EraseMaintenanceData(FileSystem& files, bool nt_family, const std::string& folder,
                          const std::string& setup_file_name);

}  // namespace setup
