// The HTML page of a setup's dialog under Wine: a Tag 1 viewer shows the package's
// index.htm (fonts, colours, a table, a picture, a list), a link to a program with
// parameters starts that program, and a page's meta refresh replaces it (and the dialog's
// caption) when its target exists and does nothing when it does not.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gui_support.hpp"
#include "wine_harness.hpp"

namespace setup::wine {
namespace {

namespace fs = std::filesystem;

constexpr char kCaption[] = "HTML Test";

std::string Script() {
  return "product-code: {1C2D3E4F-5061-4728-8394-A5B6C7D8E9F0}\nrevision-code: {2D3E4F50-6172-4839-94A5-B6C7D8E9F0A1}\n"
         "title: HTML Test\ncomponent: 100 QELN-PREDEF-COMPONENT\n"
         "statement: Wizard Loop\n"
         "statement: Display Dialog\n  | e2e_html\n  | NAV\n  | \n  | \n  | \n  | \n"
         "statement: End\n"
         "statement: Write to Text File\n  | $EXEDIR$values.txt\n  | NAV=$NAV$\n  | FALSE\n";
}

// The page: a link to the recorder program first (where the test clicks it), then what
// setup pages show. `head` goes into the page's head.
std::string IndexPage(const std::string& record_file, const std::string& head) {
  return "<html><head><title>Welcome Page</title>" + head +
         "</head>\n"
         "<body bgcolor=\"#FFFFF0\" text=\"#202020\" link=\"#0050C0\">\n"
         "<font face=\"Tahoma\" size=2><a href=\"tools/recorder.exe exit 0 0 " + record_file +
         " alpha beta\">Run the tool</a></font>\n"
         "<h2><font face=\"Tahoma\" color=\"#004080\">Welcome to HTML Test</font></h2>\n"
         "<font face=\"Tahoma\" size=2>\n"
         "<p>This setup installs <b>HTML Test</b> 1.0 &amp; its <i>documentation</i>.\n"
         "<img src=\"logo.bmp\" width=48 height=32 align=right></p>\n"
         "<ul><li>Program files<li>Help &quot;and&quot; samples<li><u>Shortcuts</u></ul>\n"
         "<table border=1 cellpadding=3 cellspacing=0 bgcolor=\"#E8F0FF\" width=\"90%\">\n"
         "<tr><th>Part</th><th>Size</th></tr>\n"
         "<tr><td>Program</td><td align=right>1,024 KB</td></tr>\n"
         "<tr><td bgcolor=\"#FFE0E0\">Help</td><td align=right>512 KB</td></tr></table>\n"
         "<hr width=\"80%\">\n"
         "<center><font color=\"#808080\">&copy; HTML Test Vendor</font></center>\n"
         "</font></body></html>\n";
}

class HtmlPage : public ::testing::Test {
 protected:
  HtmlPage() : work_("html-e2e") {}

  fs::path Build(const std::string& name, const std::string& head) {
    const fs::path res = work_ / (name + "-res");
    fs::create_directories(res / "tools");
    CompileForm(res, "e2e_html");
    fs::remove(res / "e2e_html.dfm.txt");
    WriteAll(res / "e2e_html.dfm.orvf", "");
    // The record file is named relative to the setup's working folder, the support folder while
    // the page is displayed: a ":" anywhere in a link (a drive in its parameters too) makes it
    // a URL, which no program link is.
    WriteAll(res / "index.htm", IndexPage("cmdline.txt", head));
    WriteAll(res / "page2.htm",
             "<html><head><title>Second Page</title></head><body bgcolor=\"#E0FFE0\">"
             "<h1>Second page</h1><p>The refresh brought this page.</p></body></html>");
    EXPECT_EQ(std::system(("convert -size 48x32 gradient:'#3060C0'-'#A0C0FF' BMP3:" + (res / "logo.bmp").string()).c_str()), 0);
    fs::copy_file(WindowsBin() / "test_app.exe", res / "tools" / "recorder.exe");
    PackageSpec spec;
    spec.script = Script();
    spec.res_dir = res;
    spec.wxs = fs::path(SOURCE_DIR) / "samples/demo/product.wxs";
    return BuildPackage(work_ / name, spec);
  }

  static bool Wait(const char* title, int seconds = 30) {
    return Driver({"wait", title, std::to_string(seconds)}).exit_code == 0;
  }
  // Next ends the setup.
  static void Finish(RunningProgram& setup, const char* title) {
    EXPECT_EQ(Driver({"click", title, "NextButton"}).exit_code, 0);
    const RunResult result = setup.Wait();
    EXPECT_EQ(result.exit_code, 0) << result.output;
  }

  WorkFolder work_;
};

TEST_F(HtmlPage, ShowsTheIndexPageAndItsLinkStartsTheProgramWithItsParameters) {
  EnsureDisplay();
  const fs::path exe = Build("link", "");
  RunningProgram setup(exe, {}, 120);
  if (!Wait(kCaption)) {
    std::printf("%s\n", Driver({"windows"}).output.c_str());
    FAIL() << kCaption << " did not appear: " << setup.Wait().output;
  }
  // The viewer's text is the file it shows, once it shows one.
  std::string page;
  WaitUntil([&] { return (page = ListControls(kCaption)["HtmlView"].text).size() > 10; }, 30);
  EXPECT_TRUE(page.size() > 10 && page.substr(page.size() - 10) == "\\index.htm") << page;
  Screenshot(kCaption, work_.Path(), "html-page");

  // A click on the link (the page's first line) starts the program by its full path.
  EXPECT_EQ(Driver({"click", kCaption, "HtmlView", "20", "12"}).exit_code, 0);
  fs::path record;  // in the support folder, the program's working folder
  EXPECT_TRUE(WaitUntil(
      [&] {
        for (const std::string& folder : SupportFolders())
          if (fs::exists(WineTempFolder() / folder / "cmdline.txt")) record = WineTempFolder() / folder / "cmdline.txt";
        return !record.empty();
      },
      30))
      << "the link started no program";
  const std::string line = Trimmed(ReadAll(record));
  const std::string ending = "\\tools\\recorder.exe\" exit 0 0 cmdline.txt alpha beta";
  EXPECT_EQ(line.substr(0, 1), "\"") << line;
  EXPECT_TRUE(line.size() > ending.size() && line.substr(line.size() - ending.size()) == ending) << line;
  EXPECT_EQ(ListControls(kCaption)["HtmlView"].text, page) << "a handled click leaves the page as it is";
  Finish(setup, kCaption);
  EXPECT_EQ(ReadValues(work_ / "link" / "values.txt")["NAV"], "NEXT");
}

TEST_F(HtmlPage, MetaRefreshReplacesThePageAndTheCaptionWhenItsTargetExists) {
  EnsureDisplay();
  const fs::path exe = Build("refresh", "<meta http-equiv=\"refresh\" content=\"2; URL=page2.htm\">");
  RunningProgram setup(exe, {}, 120);
  ASSERT_TRUE(Wait(kCaption)) << kCaption << " did not appear";
  // After two seconds the dialog's caption is the new page's title.
  ASSERT_TRUE(Wait("Second Page", 20)) << "the refresh did not come";
  const std::string page = ListControls("Second Page")["HtmlView"].text;
  EXPECT_TRUE(page.size() > 10 && page.substr(page.size() - 10) == "\\page2.htm") << page;
  Screenshot("Second Page", work_.Path(), "html-page-refreshed");
  Finish(setup, "Second Page");
}

TEST_F(HtmlPage, MetaRefreshToAMissingFileDoesNothing) {
  EnsureDisplay();
  const fs::path exe = Build("missing", "<meta http-equiv=\"refresh\" content=\"1; URL=nowhere.htm\">");
  RunningProgram setup(exe, {}, 120);
  ASSERT_TRUE(Wait(kCaption)) << kCaption << " did not appear";
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const std::string page = ListControls(kCaption)["HtmlView"].text;
  EXPECT_TRUE(page.size() > 10 && page.substr(page.size() - 10) == "\\index.htm") << page;
  EXPECT_EQ(Driver({"wait", kCaption, "1"}).exit_code, 0) << "the caption stays";
  Finish(setup, kCaption);
}

}  // namespace
}  // namespace setup::wine
