/*
 * Checks how wide system paths become strings in the system code page. A path that converts is
 * kept, one that does not is replaced by its short form, and where neither works an
 * UnusablePathError names the path and the reason. File names follow a stricter rule and are never
 * shortened. The fake code page holds the short forms, so a test decides which paths exist.
 */
#include "support/system_path.hpp"

#include <gtest/gtest.h>

#include "fake_path_code_page.hpp"

namespace setup {
namespace {

using testing::FakePathCodePage;

TEST(SystemPath, KeepsWhatConvertsAndShortensWhatDoesNot) {
  FakePathCodePage code_page;
  // The keys are matched as written. For a path without an entry, the longest leading part that
  // has one is shortened and the remainder is appended.
  code_page.short_forms = {{u"C:\\acc\u0141\u4E2Dtemp\\", u"C:\\ACCTEM~1\\"},
                           {u"C:\\Users\\\u0141ukasz", u"C:\\Users\\UKASZ~1"},
                           {u"C:\\Users\\\u0141ukasz\\AppData", u"C:\\Users\\UKASZ~1\\AppData"}};
  const std::pair<std::u16string, std::string> cases[] = {
      {u"C:\\Temp\\", "C:\\Temp\\"},
      {u"C:\\acc\u00E9temp\\", "C:\\acc\xE9temp\\"},  // in the code page: kept, not shortened
      {u"C:\\acc\u0141\u4E2Dtemp\\", "C:\\ACCTEM~1\\"},
      // Not there yet: the existing part shortened, the rest as named.
      {u"C:\\Users\\\u0141ukasz\\AppData\\Local\\Temp\\", "C:\\Users\\UKASZ~1\\AppData\\Local\\Temp\\"},
      {u"C:\\Users\\\u0141ukasz\\run.log", "C:\\Users\\UKASZ~1\\run.log"},
  };
  for (const auto& [wide, ansi] : cases) EXPECT_EQ(AnsiSystemPath(code_page, wide, "folder"), ansi) << ansi;
}

TEST(SystemPath, FailsWithTheFolderAndTheReasonInsteadOfAQuestionMark) {
  FakePathCodePage code_page;
  code_page.short_forms = {{u"C:\\acc\u0141\u4E2Dtemp\\", u"C:\\ACCTEM~1\\"}, {u"C:\\Users\\\u0141ukasz", u"C:\\Users\\UKASZ~1"}};
  const std::string outside = "its name holds characters outside the system's code page (28591), and ";
  const std::string missing = "the system gives no short name for it: The system cannot find the file specified.";
  struct Case {
    std::u16string path;
    // Set on the fake before each case, since all cases share one code page object.
    bool short_names_off;
    std::string message;
  };
  // Characters that do not convert are shown as <U+XXXX>. The last case lies above U+FFFF and
  // takes two UTF-16 units, yet has to appear as the single <U+1F600>.
  const Case cases[] = {
      {u"C:\\acc\u0141\u4E2Dtemp\\", true,
       "Cannot use the temporary folder \"C:\\acc<U+0141><U+4E2D>temp\\\": " + outside +
           "the system gives it no short name (short names are switched off on its volume)."},
      {u"C:\\gone\u0141\\", false, "Cannot use the temporary folder \"C:\\gone<U+0141>\\\": " + outside + missing},
      // A missing part that does not convert cannot be kept as named.
      {u"C:\\Users\\\u0141ukasz\\\u4E2D.log", false,
       "Cannot use the temporary folder \"C:\\Users\\<U+0141>ukasz\\<U+4E2D>.log\": " + outside + missing},
      {u"C:\\\U0001F600\\", false, "Cannot use the temporary folder \"C:\\<U+1F600>\\\": " + outside + missing},
  };
  for (const Case& c : cases) {
    code_page.short_names_off = c.short_names_off;
    try {
      const std::string ansi = AnsiSystemPath(code_page, c.path, "temporary folder");
      // Reached only if no exception came; without it, a wrong conversion would pass unnoticed.
      ADD_FAILURE() << "converted to " << ansi;
    } catch (const UnusablePathError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

TEST(SystemPath, FileNameIsNeverShortened) {
  FakePathCodePage code_page;
  // The entry shows that the refusal below is deliberate: a short form is available and is not
  // used.
  code_page.short_forms = {{u"setup\u4E2D.exe", u"SETUP~1.EXE"}};
  // The é is in the code page, as byte E9, so the name passes unchanged, blanks included.
  EXPECT_EQ(AnsiFileName(code_page, u"my setup \u00E9.exe", "setup's file name"), "my setup \xE9.exe");
  EXPECT_THROW(AnsiFileName(code_page, u"setup\u4E2D.exe", "setup's file name"), UnusablePathError);
}

}  // namespace
}  // namespace setup
