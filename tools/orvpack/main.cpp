// orvpack: builds setup packages for tests and the demo, and prints a package's project.
//   orvpack compile SOURCE PROJECT           script source -> project file
//   orvpack dump SETUP.EXE|PROJECT [--raw]   project -> script source (stdout)
//   orvpack assemble OPTIONS                 lays out a package folder (see Usage)
//   orvpack form TEXT OUT.dfm [--any-class]  dialog text form -> definition file
//   orvpack form-dump IN.dfm                 definition file -> dialog text form (stdout)
//   orvpack form-classes                     the dialog class tables as Markdown (stdout)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/byte_source.hpp"
#include "base/sha256.hpp"
#include "forms/form_stream.hpp"
#include "forms/form_text.hpp"
#include "project/pe_overlay.hpp"
#include "project/setup_project.hpp"
#include "form_classes.hpp"
#include "script_source.hpp"

namespace fs = std::filesystem;
using namespace setup;

namespace {

const char* kUsage =
    "usage:\n"
    "  orvpack compile SOURCE PROJECT\n"
    "  orvpack dump FILE [--raw]      FILE is a setup program with its project appended,\n"
    "                                 or with --raw a bare project file\n"
    "  orvpack assemble --stub SETUP.EXE --orv ORV.DLL --out FOLDER\n"
    "                   (--source SCRIPT | --project PROJECT) [--base NAME]\n"
    "                   [--lang LANGFILE] [--res-dir FOLDER | --res ARCHIVE | --no-res]\n"
    "                   [--msi PACKAGE | --wxs SOURCE | --no-msi] [--bmp PICTURE] [--data FOLDER]\n"
    "                   [--sevenzip PROGRAM] [--web NAME=FOLDER ...] [--web-out FOLDER]\n"
    "                   --web builds the web media archive NAME.7zip (in --web-out, default\n"
    "                   FOLDER/web) holding FOLDER's contents below a top-level folder NAME,\n"
    "                   cut into blocks as the setup resource is (LZMA2, 16 MiB blocks),\n"
    "                   and writes its digest as the integrity line \"sha256:<hex>\" (the third\n"
    "                   line) of the script's Web Media Block NAME\n"
    "                   SETUP.EXE and ORV.DLL come from one build, x86 (dist/x86) or x64\n"
    "                   (dist/x64). Plug-in libraries in the setup resource or the data must\n"
    "                   be built for the same architecture as the stub: a 64-bit stub cannot\n"
    "                   load a 32-bit plug-in, nor a 32-bit stub a 64-bit one.\n"
    "  orvpack form TEXT OUT.dfm [--any-class]\n"
    "                                 compiles a dialog's text form (docs/dialog-format.md)\n"
    "                                 into a definition file; components must be of the\n"
    "                                 registered classes unless --any-class is given\n"
    "  orvpack form-dump FILE.dfm     prints a definition file as its text form\n"
    "  orvpack form-classes           prints the dialog classes' published properties\n";

std::string Read(const std::string& path) {
  std::string text;
  if (!ReadWholeFile(path, text)) throw std::runtime_error("cannot read " + path);
  return text;
}

void Write(const std::string& path, const std::string& bytes) {
  if (!WriteWholeFile(path, bytes)) throw std::runtime_error("cannot write " + path);
}

// Runs a program with arguments (no shell) in `cwd`; throws when it fails.
void Run(const std::vector<std::string>& argv, const std::string& cwd = "") {
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(argv[0] + " failed (status " + std::to_string(WEXITSTATUS(status)) + ")");
}

int Compile(const std::vector<std::string>& args) {
  if (args.size() != 2) throw std::runtime_error(kUsage);
  Write(args[1], tools::CompileScriptSource(Read(args[0]), tools::NewGuid));
  return 0;
}

int Dump(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) throw std::runtime_error(kUsage);
  SetupProject project;
  if (args.size() == 2 && args[1] == "--raw") {
    LoadSetupProject(args[0], project);
  } else {
    // The same two steps as the stub: copy the overlay out, then load the copy.
    const std::string copy = (fs::temp_directory_path() / ("orvpack-" + std::to_string(getpid()) + ".tmp")).string();
    if (!CopyFileOverlay(args[0], copy)) throw std::runtime_error(args[0] + " carries no project");
    try {
      LoadSetupProject(copy, project);
    } catch (...) {
      std::remove(copy.c_str());
      throw;
    }
    std::remove(copy.c_str());
  }
  std::cout << tools::DumpScriptSource(project);
  return 0;
}

int Form(const std::vector<std::string>& args) {
  if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && args[2] != "--any-class"))
    throw std::runtime_error(kUsage);
  forms::FormModel model;
  try {
    model = forms::ParseFormText(Read(args[0]));
  } catch (const forms::FormFormatError& e) {
    throw std::runtime_error(args[0] + ": " + e.what());
  }
  if (args.size() == 2) {
    const std::string fault = forms::CheckRegisteredClasses(model);
    if (!fault.empty()) throw std::runtime_error(args[0] + ": " + fault);
  }
  Write(args[1], forms::WriteFormFile(model));
  return 0;
}

int FormDump(const std::vector<std::string>& args) {
  if (args.size() != 1) throw std::runtime_error(kUsage);
  try {
    std::cout << forms::FormatFormText(forms::ReadFormFile(Read(args[0])));
  } catch (const forms::FormFormatError& e) {
    throw std::runtime_error(args[0] + ": " + e.what());
  }
  return 0;
}

// The method of the setup resource and of web media archives: LZMA2 cut into blocks of 16 MiB,
// so that the stub decodes a large archive on several threads. The price in size, measured
// against one block per solid folder: 4.7 % on a 135 MiB payload of text, programs and packed
// data (32 MiB blocks: 1.6 %), 15 % on a 215 MB corpus rich in near-duplicate programs
// (32 MiB: 8.9 %). Two threads extract the latter in 0.55 of 7-Zip's single-threaded time
// with 16 MiB blocks, 0.65 with 32 MiB.
const char* const kBlockedLzma2 = "-m0=lzma2:c=16m";

// A web media archive: the folder's contents below one top-level folder named like the block.
// Returns the archive's SHA-256 as hex.
std::string BuildWebArchive(const std::string& name, const fs::path& folder, const fs::path& archive,
                            const std::string& sevenzip) {
  if (!fs::is_directory(folder)) throw std::runtime_error("no folder " + folder.string());
  const fs::path stage = fs::temp_directory_path() / ("orvpack-web-" + std::to_string(getpid()));
  fs::remove_all(stage);
  fs::create_directories(stage / name);
  fs::copy(folder, stage / name, fs::copy_options::recursive);
  fs::remove(archive);
  try {
    Run({sevenzip, "a", "-t7z", "-bd", "-y", kBlockedLzma2, archive.string(), name}, stage.string());
  } catch (...) {
    fs::remove_all(stage);
    throw;
  }
  fs::remove_all(stage);
  FileByteSource source(archive.string());
  if (!source.IsOpen()) throw std::runtime_error("cannot read " + archive.string());
  return Sha256Hex(source);
}

int Assemble(const std::vector<std::string>& args) {
  std::map<std::string, std::string> opt;
  std::vector<std::string> web;  // NAME=FOLDER of every --web
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--web" && i + 1 < args.size()) {
      web.push_back(args[++i]);
    } else if (args[i] == "--no-res" || args[i] == "--no-msi") {
      opt[args[i]] = "1";
    } else if (args[i].rfind("--", 0) == 0 && i + 1 < args.size()) {
      opt[args[i]] = args[i + 1];
      ++i;
    } else {
      throw std::runtime_error("unexpected argument " + args[i] + "\n" + kUsage);
    }
  }
  for (const char* required : {"--stub", "--orv", "--out"})
    if (!opt.count(required)) throw std::runtime_error(std::string("missing ") + required + "\n" + kUsage);
  if (!!opt.count("--source") == !!opt.count("--project"))
    throw std::runtime_error(std::string("give one of --source and --project\n") + kUsage);

  const fs::path out = fs::absolute(opt["--out"]);
  const std::string base = opt.count("--base") ? opt["--base"] : "setup";
  fs::create_directories(out);

  const std::string sevenzip = opt.count("--sevenzip") ? opt["--sevenzip"] : "7zz";
  std::map<std::string, std::string> digests;
  if (!web.empty()) {
    if (!opt.count("--source")) throw std::runtime_error("--web needs --source");
    const fs::path web_out = opt.count("--web-out") ? fs::absolute(opt["--web-out"]) : out / "web";
    fs::create_directories(web_out);
    for (const std::string& item : web) {
      const size_t eq = item.find('=');
      if (eq == std::string::npos || eq == 0) throw std::runtime_error("--web is NAME=FOLDER: " + item);
      const std::string name = item.substr(0, eq);
      const fs::path archive = web_out / (name + ".7zip");
      digests[name] = BuildWebArchive(name, fs::absolute(item.substr(eq + 1)), archive, sevenzip);
    }
  }
  const std::string project = opt.count("--source")
                                  ? tools::CompileScriptSource(Read(opt["--source"]), tools::NewGuid, digests)
                                  : Read(opt["--project"]);
  Write((out / (base + ".exe")).string(), Read(opt["--stub"]) + project);
  Write((out / "orv.dll").string(), Read(opt["--orv"]) + (opt.count("--lang") ? Read(opt["--lang"]) : ""));

  const fs::path res = out / (base + ".res");
  fs::remove(res);
  if (opt.count("--res")) {
    fs::copy_file(opt["--res"], res, fs::copy_options::overwrite_existing);
  } else if (!opt.count("--no-res")) {
    // An archive of the folder's contents; an empty resource when no folder is given.
    const fs::path dir = opt.count("--res-dir") ? fs::absolute(opt["--res-dir"]) : out / ".empty-res";
    fs::create_directories(dir);
    Run({sevenzip, "a", "-t7z", "-bd", "-y", kBlockedLzma2, res.string(), "."}, dir.string());
    if (!opt.count("--res-dir")) fs::remove_all(dir);
  }

  const fs::path msi = out / (base + ".msi");
  if (opt.count("--msi")) {
    fs::copy_file(opt["--msi"], msi, fs::copy_options::overwrite_existing);
  } else if (opt.count("--wxs")) {
    Run({"wixl", "-o", msi.string(), opt["--wxs"]});
  } else if (!opt.count("--no-msi")) {
    throw std::runtime_error("give --msi, --wxs or --no-msi");
  }
  if (opt.count("--bmp")) fs::copy_file(opt["--bmp"], out / "setup.bmp", fs::copy_options::overwrite_existing);
  if (opt.count("--data")) {
    fs::copy(opt["--data"], out / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The source marker: an empty file named by the product code, which shows Apply Changes
    // in a maintenance run that the data folder holds this product's sources.
    setup::SetupProject parsed;
    setup::ParseSetupProject(project, parsed);
    if (!parsed.ProductCode.empty() && parsed.ProductCode.find_first_of("\\/:") == std::string::npos)
      Write((out / "data" / parsed.ProductCode).string(), "");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 2) throw std::runtime_error(kUsage);
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "compile") return Compile(args);
    if (command == "dump") return Dump(args);
    if (command == "assemble") return Assemble(args);
    if (command == "form") return Form(args);
    if (command == "form-dump") return FormDump(args);
    if (command == "form-classes" && args.empty()) {
      std::cout << tools::DescribeFormClasses();
      return 0;
    }
    throw std::runtime_error(kUsage);
  } catch (const std::exception& e) {
    std::cerr << "orvpack: " << e.what() << "\n";
    return 1;
  }
}
