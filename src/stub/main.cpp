// The setup stub's program entry: a thin program over the start-up sequence.
#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <string>

#include "dialog_view_win.hpp"
#include "dialogs/component_content.hpp"
#include "dialogs/dialog_pool.hpp"
#include "dialogs/html_content.hpp"
#include "dialogs/movie_content.hpp"
#include "dialogs/text_content.hpp"
#include "disk_space_win.hpp"
#include "file_system_win.hpp"
#include "installer_api_win.hpp"
#include "link_actions_win.hpp"
#include "media_win.hpp"
#include "registry_win.hpp"
#include "shell_win.hpp"
#include "ui_win.hpp"
#include "session_win.hpp"
#include "setup_library_win.hpp"
#include "startup/startup_sequence.hpp"
#include "startup/script_startup.hpp"
#include "startup_ui_win.hpp"
#include "system_info_win.hpp"
#include "system_path_win.hpp"

namespace {

// DLLs are taken from the system folder only, never from the setup's own folder (a setup
// started from a downloads folder must not load libraries planted beside it). Windows
// versions without the call keep their default order.
void RestrictDllSearch() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  auto set = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
  if (set) set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// orv.dll beside the stub. Start-up itself reports a folder without an ANSI form; until
// then the library is not asked for.
std::string CompanionLibraryPath(const std::u16string& exe) {
  try {
    return setup::AnsiPathOf(exe.substr(0, exe.find_last_of(u"\\") + 1), "setup's folder") + "orv.dll";
  } catch (const std::exception&) {
    return "";
  }
}

}  // namespace

// An exception that escapes everything ends the process at once. The runtime's own handler
// would print the exception's type to a console the stub does not have, and brings a symbol
// demangler of some 46 KB into the image for it.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  RestrictDllSearch();
  // The shell's folder prompt and special-folder queries run on this thread and need COM.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::u16string exe = setup::WideModulePath();
  setup::Win32SetupLibrary library(CompanionLibraryPath(exe));
  setup::Win32StartupUi ui;
  setup::Win32InstallerApi installer;
  setup::Win32Registry registry;
  setup::Win32Shell shell;
  setup::Win32Ui script_ui;
  setup::Win32Session session;
  setup::Win32Media media(library);
  const setup::ScriptPlatform platform{&setup::SystemFileSystem(), &registry,  &shell,    &script_ui,
                                      &setup::SystemInformation(),  &installer, &session};

  setup::StartupEnvironment env{setup::SystemFileSystem(),
                                library,
                                ui,
                                setup::SystemPathCodePage(),
                                exe,
                                setup::WideTempFolder(),
                                GetCommandLineA(),
                                setup::WideText(GetCommandLineW()),
                                setup::SystemInformation().GetFileVersionNumbers(setup::SystemFolderPath() + "comctl32.dll"),
                                {}, {}, {}};
  // Every dialog of the script is loaded hidden at start-up and shown by the dialog commands.
  setup::Win32DialogView dialog_view(script_ui);
  // The dialogs' special contents, asked in this order.
  setup::Win32DiskSpace disk_space;
  setup::Win32LinkActions link_actions;
  setup::dialogs::TextContent text_content;
  setup::dialogs::ComponentContent component_content(dialog_view, disk_space);
  setup::dialogs::HtmlContent html_content(dialog_view, link_actions);
  setup::dialogs::MovieContent movie_content;
  setup::dialogs::DialogContentList contents({&text_content, &component_content, &html_content, &movie_content});
  setup::dialogs::DialogPool dialogs(dialog_view, setup::SystemFileSystem(), script_ui, &contents);
  env.init_dialog_pool = [&](const std::string& support_dir, bool silent) { dialogs.InitDialogPool(support_dir, silent); };
  env.load_dialog = [&](const std::string& key, const std::string& definition) { dialogs.LoadDialog(key, definition); };
  env.run_script = [&](const setup::SetupProject& project, const setup::StartupState& state) {
    return setup::RunSetupScript(project, state, platform, &dialogs, &media.Layer());
  };
  return setup::RunStartup(env);
}
