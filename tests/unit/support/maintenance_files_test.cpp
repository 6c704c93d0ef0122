// The maintenance files written and read back. The expected bytes were recorded from the
// Apply Changes of the version before these files had a home of their own, so they are also
// the files that earlier versions left for later runs to read.
#include "support/maintenance_files.hpp"

#include <gtest/gtest.h>

#include "host_file_system.hpp"
#include "support/file_utils.hpp"

namespace setup {
namespace {

using testing::HostFileSystem;

const std::string kFolder = "C:\\Info\\{P}\\{R}\\";

TEST(MaintenanceFiles, WhatIsWrittenIsReadBack) {
  struct Case {
    const char* name;
    MaintenanceFiles kept;
    std::string dat;
    std::string par;
  };
  const Case cases[] = {
      {"empty values",
       {{{"QELN-PREDEF-COMPONENT", "", "Docs"}, {"TRUE", "", "FALSE"}, {"", "", ""}, "C:\\SOURCE\\DATA\\"},
        {"PARAMETER1_1", "", "MSINTEMP", "C:\\Temp\\"}},
       "QELN-PREDEF-COMPONENT\r\n\r\nDocs\r\n$\r\nTRUE\r\n\r\nFALSE\r\n$\r\n\r\n\r\n\r\nC:\\SOURCE\\DATA\\\r\n",
       "PARAMETER1_1\r\n\r\nMSINTEMP\r\nC:\\Temp\\\r\n"},
      {"separators inside values",
       {{{"QELN-PREDEF-COMPONENT", "Main\\Docs", "a$b", "$NAME$", "x,y \"q\"=1"},
         {"TRUE", "TRUE", "FALSE", "TRUE", "FALSE"},
         {"D:\\A $B\\", "FALSE", "Menu, \"Quoted\" $X"},
         "C:\\SOURCE\\DATA\\"},
        {"PARAMETER1_1", "C:\\a,b \"c\" d=e\\", "PARAMETER2_1", "$D:\\A $B\\$", "MSINTEMP", "C:\\Temp\\"}},
       "QELN-PREDEF-COMPONENT\r\nMain\\Docs\r\na$b\r\n$NAME$\r\nx,y \"q\"=1\r\n$\r\nTRUE\r\nTRUE\r\nFALSE\r\nTRUE\r\n"
       "FALSE\r\n$\r\nD:\\A $B\\\r\nFALSE\r\nMenu, \"Quoted\" $X\r\nC:\\SOURCE\\DATA\\\r\n",
       "PARAMETER1_1\r\nC:\\a,b \"c\" d=e\\\r\nPARAMETER2_1\r\n$D:\\A $B\\$\r\nMSINTEMP\r\nC:\\Temp\\\r\n"},
      // Code-page text (Windows-1252 here) and bytes that would be UTF-8 pass as they are.
      {"non-ASCII text",
       {{{"QELN-PREDEF-COMPONENT", "Caf\xE9 \x99", "\xC3\xA9t\xC3\xA9"},
         {"TRUE", "TRUE", "FALSE"},
         {"C:\\Programme\\M\xFCller\\", "TRUE", "\xC4rger"},
         "C:\\SOURCE\\DATA\\"},
        {"PARAMETER1_1", "C:\\\xDC" "ber\\\xE9", "MSINTEMP", "C:\\Temp\\"}},
       "QELN-PREDEF-COMPONENT\r\nCaf\xE9 \x99\r\n\xC3\xA9t\xC3\xA9\r\n$\r\nTRUE\r\nTRUE\r\nFALSE\r\n$\r\n"
       "C:\\Programme\\M\xFCller\\\r\nTRUE\r\n\xC4rger\r\nC:\\SOURCE\\DATA\\\r\n",
       "PARAMETER1_1\r\nC:\\\xDC" "ber\\\xE9\r\nMSINTEMP\r\nC:\\Temp\\\r\n"},
  };
  for (const Case& c : cases) {
    HostFileSystem files;
    ASSERT_TRUE(ForceFolders(files, kFolder));
    WriteMaintenanceFiles(files, kFolder, "setup", c.kept);
    std::string dat, par;
    ASSERT_TRUE(files.ReadFile(kFolder + "setup.dat", dat)) << c.name;
    ASSERT_TRUE(files.ReadFile(kFolder + "setup.par", par)) << c.name;
    EXPECT_EQ(dat, c.dat) << c.name;
    EXPECT_EQ(par, c.par) << c.name;
    EXPECT_EQ(ReadMaintenanceFiles(files, kFolder, "setup"), c.kept) << c.name;
  }
}

TEST(MaintenanceFiles, ComponentStateFile) {
  const ComponentStateFile f = ParseComponentStateFile(
      "QELN-PREDEF-COMPONENT\r\nDocs\r\n$\r\nTRUE\r\nFALSE\r\n$\r\nD:\\Target\\\r\nTRUE\r\nDemo\r\nD:\\DATA~1\\\r\n");
  EXPECT_EQ(f.names, (StringList{"QELN-PREDEF-COMPONENT", "Docs"}));
  EXPECT_EQ(f.states, (StringList{"TRUE", "FALSE"}));
  EXPECT_EQ(f.values, (StringList{"D:\\Target\\", "TRUE", "Demo"}));
  EXPECT_EQ(f.data_folder, "D:\\DATA~1\\");
  const ComponentStateFile cut = ParseComponentStateFile("A\r\n$\r\nTRUE\r\n");
  EXPECT_EQ(cut.names, StringList{"A"});
  EXPECT_EQ(cut.states, StringList{"TRUE"});
  EXPECT_TRUE(cut.values.empty());
}

TEST(MaintenanceFiles, MissingFilesReadAsNothingKept) {
  HostFileSystem files;
  EXPECT_EQ(ReadMaintenanceFiles(files, kFolder, "setup"), MaintenanceFiles{});
}

}  // namespace
}  // namespace setup
