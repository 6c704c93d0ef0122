// Plug-in statements: the two-call protocol, failures, progress and cancel, library paths.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "program_run.hpp"

namespace setup {
namespace {

using testing::FakeSession;
using testing::ProgramRun;
using testing::SetVar;
using testing::WaitFor;

// A plug-in whose entry point follows the two-call protocol over a fixed result text.
struct ScriptedPlugIn {
  // Names and values alternate, separated by commas, with a value in quotes where needed. Its
  // length is the answer to the first call and its bytes are the answer to the second.
  std::string result;
  bool fail = false;
  bool fill_whole_buffer = false;     // also overwrites the zero the stub leaves for the end
  // Because it runs on another thread, a callback has to wait for the display's state with WaitFor
  // and not assume it.
  std::function<void(PlugInProgress&)> first_call;  // runs inside the first call, on the worker
  // One entry is added for each call, so the sizes of these lists also tell how many calls were
  // made.
  std::vector<std::string> variables_seen, parameters_seen;
  std::vector<bool> buffers;          // whether each call had a buffer
  uintptr_t owner_seen = 0;

  // Holds only a reference, so what it records outlives the entry itself. The ScriptedPlugIn must
  // in turn live until the run is over.
  class Entry : public PlugInEntry {
   public:
    explicit Entry(ScriptedPlugIn& p) : p_(p) {}
    // A null buffer is the question for the size, answered with the length or with -1 for failure.
    // A second call with a buffer fetches the text. The call is recorded before the failure test,
    // so a failing call is counted too.
    int32_t Execute(uintptr_t owner, const char* variables, const char* parameter, int32_t* cell, char* buffer,
                    PlugInProgress& progress) override {
      p_.owner_seen = owner;
      p_.variables_seen.push_back(variables);
      p_.parameters_seen.push_back(parameter);
      p_.buffers.push_back(buffer != nullptr);
      *cell = 99;
      if (!buffer) {
        if (p_.first_call) p_.first_call(progress);
        return p_.fail ? -1 : static_cast<int32_t>(p_.result.size());
      }
      // Copies the text without a terminating zero; the caller has to provide the end.
      std::memcpy(buffer, p_.result.data(), p_.result.size());
      // Writes one position past the text, so the buffer must hold at least one byte more than the
      // size that was reported.
      if (p_.fill_whole_buffer) buffer[p_.result.size()] = 'Z';
      return 0;
    }

   private:
    ScriptedPlugIn& p_;
  };
  // Registers a factory for the path, and each load makes a new Entry. It captures this object by
  // pointer. No file is created, so a test adds the library to the file system separately.
  void InstallAt(FakeSession& session, const std::string& path) {
    session.plugins[path] = [this] { return std::make_unique<Entry>(*this); };
  }
};

TEST(PlugIns, RoundTripReplacesTheVariableStore) {
  ProgramRun h;
  h.files.MakeFile("C:\\Temp\\orv1\\action.dll");
  ScriptedPlugIn plugin;
  // "TRACE,," gives TRACE an empty value, and the quotes around "hello world" are not part of the
  // value that arrives in GREETING.
  plugin.result = "TRACE,,GREETING,\"hello world\",ADDED,yes";
  plugin.fill_whole_buffer = true;
  plugin.InstallAt(h.session, "C:\\Temp\\orv1\\action.dll");
  // The library is loaded from the temporary folder by its file name alone, without the "Plugins\"
  // part. The command list has "run program" in lower case, so names are matched without regard to
  // case.
  h.Go({SetVar("GREETING", "hi"), {"Set Variable", {"X", "1"}},
        {"Run Program", {"$GREETING$,a", "Plugins\\action.dll"}},  // a plug-in, despite the built-in name
        SetVar("AFTER", "$ADDED$")},
       {"run program"});
  ASSERT_EQ(h.result.end, RunEnd::Completed) << h.result.message;
  EXPECT_TRUE(h.session.launches.empty());
  EXPECT_EQ(plugin.buffers, (std::vector<bool>{false, true}));
  EXPECT_EQ(plugin.parameters_seen[0], "$GREETING$,a");  // handed over unexpanded
  // The second call gets the same variables as the first, so the text fetched belongs to the size
  // that was reported.
  EXPECT_EQ(plugin.variables_seen[0], plugin.variables_seen[1]);
  EXPECT_NE(plugin.variables_seen[0].find("GREETING,hi,X,1"), std::string::npos);
  EXPECT_EQ(plugin.owner_seen, 0x1234u);
  EXPECT_EQ(h.Var("GREETING"), "hello world");
  EXPECT_EQ(h.Var("AFTER"), "yes");
  EXPECT_FALSE(h.variables.IsDefined("X"));  // the store is the plug-in's result
  EXPECT_EQ(h.dialogs.busy, (std::vector<bool>{true, false}));
}

TEST(PlugIns, FailuresLeaveTheVariablesAsTheyWere) {
  // Variant 0 loads the plug-in and gets -1 from it. Variant 1 has the file but no entry
  // registered for it, so loading fails. In both, the script goes on quietly.
  for (int variant = 0; variant < 2; ++variant) {
    ProgramRun h;
    h.files.MakeFile("C:\\Temp\\orv1\\action.dll");
    ScriptedPlugIn plugin;
    plugin.result = "ONLY,this";
    plugin.fail = true;
    if (variant == 0) plugin.InstallAt(h.session, "C:\\Temp\\orv1\\action.dll");  // else: cannot be loaded
    h.Go({SetVar("KEEP", "me"), {"Action", {"", "P\\action.dll"}}, SetVar("AFTER", "ran")}, {"Action"});
    ASSERT_EQ(h.result.end, RunEnd::Completed) << h.result.message;
    EXPECT_EQ(h.Var("KEEP"), "me");
    EXPECT_EQ(h.Var("AFTER"), "ran");
    EXPECT_EQ(plugin.buffers.size(), variant == 0 ? 1u : 0u);  // no second call after -1
    EXPECT_TRUE(h.ui.boxes.empty());
  }
}

TEST(PlugIns, ALibraryOfTheOtherArchitectureFailsTheStatementAndNamesTheExpectedOne) {
  ProgramRun h;
  h.files.MakeFile("C:\\Temp\\orv1\\action.dll");
  ScriptedPlugIn plugin;
  plugin.result = "ONLY,this";
  plugin.InstallAt(h.session, "C:\\Temp\\orv1\\action.dll");
  // The plug-in is registered as well, so the architecture is the only thing that can stop it.
  // Unlike the failures above, this one ends the run, and the statement after it is not reached.
  h.session.other_architecture_libraries.insert("C:\\Temp\\orv1\\action.dll");
  h.Go({SetVar("KEEP", "me"), {"Action", {"", "P\\action.dll"}}, SetVar("AFTER", "ran")}, {"Action"});
  ASSERT_EQ(h.result.end, RunEnd::RuntimeError);
  // The expected name depends on how the test program itself was built, so the test holds for both
  // builds.
  const std::string expected = sizeof(void*) == 8 ? "64-bit (x64)" : "32-bit (x86)";
  EXPECT_NE(h.result.message.find("The plug-in library C:\\Temp\\orv1\\action.dll is built for another processor "
                                  "architecture. This setup runs as a " + expected + " program"),
            std::string::npos)
      << h.result.message;
  EXPECT_TRUE(plugin.buffers.empty());
  EXPECT_EQ(h.Var("KEEP"), "me");
  EXPECT_FALSE(h.variables.IsDefined("AFTER"));
  // The busy state is released even when the statement ends the run.
  EXPECT_EQ(h.dialogs.busy, (std::vector<bool>{true, false}));
}

// The file is absent here, so the loader is never tried. A silent run leaves out the box, but the
// statement is skipped and the script goes on either way.
TEST(PlugIns, AMissingLibraryIsReportedAndSkipped) {
  for (bool silent : {false, true}) {
    ProgramRun h;
    h.settings.silent = silent;
    h.Go({{"Action", {"", "P\\gone.dll"}}, SetVar("AFTER", "ran")}, {"ACTION"});
    ASSERT_EQ(h.result.end, RunEnd::Completed) << h.result.message;
    EXPECT_EQ(h.Var("AFTER"), "ran");
    EXPECT_TRUE(h.session.loaded.empty());
    if (silent) {
      EXPECT_TRUE(h.ui.boxes.empty());
      continue;
    }
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_EQ(h.ui.boxes[0].title, "Corvane");
    EXPECT_EQ(h.ui.boxes[0].text,
              "Unable to load plug-in library. Please rebuild your project and make sure all required plug-ins are "
              "installed.\r\rAction skipped");
    EXPECT_EQ(h.ui.boxes[0].owner, 0x1234u);
  }
}

TEST(PlugIns, ProgressReachesTheDisplayAndCancelReachesThePlugIn) {
  ProgramRun h;
  h.files.MakeFile("C:\\Temp\\orv1\\action.dll");
  ScriptedPlugIn plugin;
  plugin.result = "DONE,yes";
  bool went_on_before_cancel = false, stopped_after_cancel = false;
  plugin.first_call = [&](PlugInProgress& progress) {
    // The display shows the state from before the call until the plug-in reports.
    EXPECT_TRUE(WaitFor([&] { return h.dialogs.published.load() >= 1; }));
    // Report returns true while the plug-in may continue. The wait before it makes sure the
    // initial state was published first, otherwise the new text could replace it unseen.
    went_on_before_cancel = progress.Report(50, "Half way");
    EXPECT_TRUE(WaitFor([&] { return h.dialogs.published.load() >= 2; }));
    h.dialogs.cancel = true;
    // The cancel takes a while to reach the worker, so the plug-in keeps reporting until Report
    // returns false.
    stopped_after_cancel = WaitFor([&] { return !progress.Report(60, "Still going"); });
  };
  plugin.InstallAt(h.session, "C:\\Temp\\orv1\\action.dll");
  h.Go({SetVar("PROGRESSTEXT", "Preparing"), {"Action", {"", "action.dll"}}}, {"Action"});
  ASSERT_EQ(h.result.end, RunEnd::Completed) << h.result.message;
  EXPECT_TRUE(went_on_before_cancel);
  EXPECT_TRUE(stopped_after_cancel);
  // At least two, because the "Still going" reports may or may not be published before the call
  // ends.
  ASSERT_GE(h.dialogs.states.size(), 2u);
  EXPECT_EQ(h.dialogs.states[0], "Preparing|-1|100|0");  // no position reported yet
  EXPECT_EQ(h.dialogs.states[1], "Half way|50|100|0");
}

TEST(PlugIns, LibraryPathsWithMediaFolders) {
  // Outside data-location mode 2 the user is asked for the sources until the library is there.
  ProgramRun h;
  ScriptedPlugIn plugin;
  plugin.result = "FOUND,yes";
  // The path is put together from data_dir, the statement's media folder "Disk1\" and the library
  // parameter "Plugins\action.dll". With a media folder set, the subfolder is kept.
  const std::string library = "C:\\pkg\\data\\Disk1\\Plugins\\action.dll";
  plugin.InstallAt(h.session, library);
  h.options.startup.data_dir = "C:\\pkg\\data\\";
  h.ui.browse_answers = {true, true};
  // The library turns up only at the second prompt, so the first answer leads to another question
  // and the second ends the search.
  h.ui.on_browse = [&] {
    if (h.ui.browse_captions.size() == 2) h.files.MakeFile(library);
  };
  h.project = testing::MakeProject({{"Action", {"", "Plugins\\action.dll"}}});
  h.project.PlugInCommands = {"Action"};
  h.project.StatementMedia = {"Disk1\\"};
  h.result = RunScript(h.project, h.options);
  ASSERT_EQ(h.result.end, RunEnd::Completed) << h.result.message;
  EXPECT_EQ(h.ui.browse_captions,
            (std::vector<std::string>(2, "Please locate your original setup sources to continue operation")));
  EXPECT_EQ(h.Var("FOUND"), "yes");

  // Cancelling the prompt fails the statement.
  ProgramRun cancelled;
  cancelled.project = testing::MakeProject({{"Action", {"", "Plugins\\action.dll"}}});
  cancelled.project.PlugInCommands = {"Action"};
  cancelled.project.StatementMedia = {"Disk1\\"};
  // No browse answer is queued, which counts as cancelling. The prompt is shown once and, unlike a
  // library missing from the temporary folder, this ends the run.
  cancelled.result = RunScript(cancelled.project, cancelled.options);
  EXPECT_EQ(cancelled.result.end, RunEnd::RuntimeError);
  EXPECT_EQ(cancelled.result.message, "Original setup sources required to complete operation, sources not found");
  EXPECT_EQ(cancelled.ui.browse_captions.size(), 1u);
}

}  // namespace
}  // namespace setup
