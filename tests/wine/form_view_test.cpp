// The Win32 form view on a virtual display: forms compiled from the text fixtures in
// tests/wine/forms are shown by form_view_app.exe and worked through gui_driver.exe, which
// reads the controls and sends clicks, typing and keys as a user would. What the model holds
// afterwards comes back in the values file the program writes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "gui_support.hpp"
#include "wine_harness.hpp"

namespace setup::wine {
namespace {

namespace fs = std::filesystem;




std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex = "{ ";
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex + " }";
}
std::string ShortString(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }
std::string Counted(const std::string& data) {
  const uint32_t n = static_cast<uint32_t>(data.size());
  return std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                     static_cast<char>((n >> 16) & 0xFF), static_cast<char>(n >> 24)} +
         data;
}

// A picture made by ImageMagick, as the bytes of its file; `file` may start with a format
// ("BMP3:name.bmp").
std::string MakePicture(const fs::path& folder, const std::string& convert_args, const std::string& file) {
  const size_t colon = file.find(':');
  const std::string format = colon == std::string::npos ? "" : file.substr(0, colon + 1);
  const std::string name = file.substr(format.size());
  const std::string command = "convert " + convert_args + " " + format + (folder / name).string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::string bytes = ReadAll(folder / name);
  EXPECT_FALSE(bytes.empty()) << command;
  return bytes;
}


fs::path WizardForm(const fs::path& folder) {
  const std::string header = MakePicture(
      folder, "-size 48x48 gradient:'#3060c0'-'#a0c8ff' -fill white -draw 'circle 24,24 24,10'", "BMP3:header.bmp");
  return CompileForm(folder, "wizard", {{"PICTURE", Hex(ShortString("TBitmap") + Counted(header))}});
}

// form_view_app.exe showing a form, with the files it writes.
class FormApp {
 public:
  FormApp(const fs::path& dfm, const std::string& title, std::vector<std::string> extra = {})
      : values_(dfm.parent_path() / "values.txt") {
    std::vector<std::string> args = {WindowsPath(dfm), WindowsPath(values_)};
    args.insert(args.end(), extra.begin(), extra.end());
    program_ = std::make_unique<RunningProgram>(WindowsBin() / "form_view_app.exe", args, 60);
    const RunResult r = Driver({"wait", title, "30"});
    EXPECT_EQ(r.exit_code, 0) << title << " did not appear";
  }
  Values ReadValues() const { return wine::ReadValues(values_); }
  std::string Events() const { return ReadAll(fs::path(values_.string() + ".events")); }
  bool Logged(const std::string& event) const { return Events().find(event + "\r\n") != std::string::npos; }
  RunResult Wait() { return program_->Wait(); }

 private:
  fs::path values_;
  std::unique_ptr<RunningProgram> program_;
};



constexpr char kWizard[] = "Demo Product Setup";

TEST(FormView, WizardShowsItsDesignAtNinetySixDpi) {
  EnsureDisplay();
  WorkFolder work("form-wizard");
  FormApp app(WizardForm(work.Path()), kWizard, {"--write-now"});
  const auto controls = ListControls(kWizard);

  // Texts, states and nesting as designed; positions in the form's client area.
  struct Expect {
    const char* name;
    const char* cls;
    int left, top, width, height;
    const char* state;
    const char* text;
  } expected[] = {
      {"HeaderPanel", "OrvFormContainer", 0, 0, 497, 58, "-", ""},
      {"HeaderImage", "OrvFormGraphic", 437, 5, 48, 48, "-", ""},
      {"FolderEdit", "Edit", 24, 122, 361, 21, "-", "C:\\Program Files\\Demo Product"},
      {"DocsCheck", "Button", 24 + 16, 154 + 22, 200, 17, "checked", "&Install the documentation"},
      {"ShortcutCheck", "Button", 24 + 16, 154 + 46, 200, 17, "unchecked", "Create a desktop &shortcut"},
      {"AllUsersRadio", "Button", 24 + 240, 154 + 22, 190, 17, "checked", "Install for &all users"},
      {"MeRadio", "Button", 24 + 240, 154 + 46, 190, 17, "unchecked", "Install for &me only"},
      {"TypeCombo", "ComboBox", 96, 241, 145, -1, "selected=0", "Typical"},
      {"SpaceProgress", "msctls_progress32", 256, 243, 217, 17, "position=40", ""},
      {"NextButton", "Button", 302, 281, 75, 23, "default", "&Next >"},
      {"CancelButton", "Button", 398, 281, 75, 23, "-", "Cancel"},
      {"IntroLabel", "Static", 24, 70, 449, 26, "-",
       "Setup will install Demo Product in the following folder. To install in a different folder, click Browse "
       "and select another folder."},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(controls.count(e.name));
    const ControlInfo& c = controls.at(e.name);
    EXPECT_EQ(c.cls, e.cls);
    EXPECT_EQ(c.left, e.left);
    EXPECT_EQ(c.top, e.top);
    EXPECT_EQ(c.width, e.width);
    if (e.height >= 0) {
      EXPECT_EQ(c.height, e.height);
    }
    EXPECT_EQ(c.state, e.state);
    EXPECT_EQ(c.text, e.text);
    EXPECT_TRUE(c.enabled);
  }
  // An auto-sized label fits its text: wider than nothing, narrower than the form.
  EXPECT_GT(controls.at("TitleLabel").width, 60);
  EXPECT_LT(controls.at("TitleLabel").width, 300);

  // Client size as designed, centred on the 1024 x 768 screen.
  int left, top, width, height, client_w, client_h;
  std::istringstream(Driver({"window", kWizard}).output) >> left >> top >> width >> height >> client_w >> client_h;
  EXPECT_EQ(client_w, 497);
  EXPECT_EQ(client_h, 313);
  EXPECT_EQ(left, (1024 - width) / 2);
  EXPECT_EQ(top, (768 - height) / 2);
  const Values values = app.ReadValues();
  EXPECT_EQ(values.at("form.dpi"), "96");
  EXPECT_EQ(values.at("form.Left"), std::to_string(left));

  // The form was shown and its timer ticks once a second.
  EXPECT_TRUE(WaitUntil([&] { return app.Logged("shown"); }, 30)) << app.Events();
  EXPECT_TRUE(WaitUntil([&] { return app.Logged("timer"); }, 30)) << app.Events();

  const fs::path png = Screenshot(kWizard, work.Path(), "form-view-wizard");
  // The header panel is the window colour, and so are the labels on it (ParentColor);
  // the labels on the form are the button face, like the form.
  const int border = (width - client_w) / 2, caption = height - client_h - border;
  auto pixel = [&](int x, int y) { return PixelAt(png, border + x, caption + y); };
  EXPECT_EQ(pixel(420, 5), "srgb(255,255,255)");
  const ControlInfo& subtitle = controls.at("SubtitleLabel");
  EXPECT_EQ(pixel(subtitle.left + subtitle.width - 1, subtitle.top), "srgb(255,255,255)");
  const ControlInfo& folder = controls.at("FolderLabel");
  EXPECT_EQ(pixel(folder.left + folder.width - 1, folder.top), pixel(folder.left + folder.width + 4, folder.top));
  EXPECT_NE(pixel(folder.left + folder.width - 1, folder.top), "srgb(255,255,255)");
  EXPECT_EQ(Driver({"click", kWizard, "BackButton"}).exit_code, 0);
  EXPECT_EQ(app.Wait().exit_code, 0);
}

TEST(FormView, UserChangesReachTheModelBeforeTheEvents) {
  EnsureDisplay();
  WorkFolder work("form-changes");
  FormApp app(WizardForm(work.Path()), kWizard);
  EXPECT_EQ(Driver({"click", kWizard, "DocsCheck"}).exit_code, 0);
  EXPECT_EQ(Driver({"click", kWizard, "MeRadio"}).exit_code, 0);
  EXPECT_EQ(Driver({"type", kWizard, "FolderEdit", "D:\\Apps\\Demo"}).exit_code, 0);
  EXPECT_EQ(Driver({"choose", kWizard, "TypeCombo", "Custom"}).exit_code, 0);
  EXPECT_EQ(Driver({"click", kWizard, "NextButton"}).exit_code, 0);  // Tag 1: the values are written

  const Values v = app.ReadValues();
  const std::pair<const char*, const char*> model[] = {
      {"DocsCheck.Checked", "False"},    {"ShortcutCheck.Checked", "False"}, {"MeRadio.Checked", "True"},
      {"AllUsersRadio.Checked", "False"}, {"FolderEdit.Text", "D:\\Apps\\Demo"}, {"TypeCombo.ItemIndex", "2"},
      {"TypeCombo.Text", "Custom"},      {"TypeCombo.Selected", "Custom"},
  };
  for (const auto& [key, value] : model) {
    ASSERT_TRUE(v.count(key)) << key;
    EXPECT_EQ(v.at(key), value) << key;
  }
  for (const char* event : {"click DocsCheck", "click MeRadio", "change FolderEdit", "change TypeCombo",
                            "click TypeCombo", "click NextButton"})
    EXPECT_TRUE(app.Logged(event)) << event << " in\n" << app.Events();

  // The model changed by the program reaches the window through Update: the Tag 5 button
  // disables and enables the edit its Hint names.
  EXPECT_EQ(Driver({"click", kWizard, "BrowseButton"}).exit_code, 0);
  EXPECT_FALSE(ListControls(kWizard).at("FolderEdit").enabled);
  EXPECT_EQ(Driver({"click", kWizard, "BrowseButton"}).exit_code, 0);
  EXPECT_TRUE(ListControls(kWizard).at("FolderEdit").enabled);

  EXPECT_EQ(Driver({"click", kWizard, "BackButton"}).exit_code, 0);
  EXPECT_EQ(app.Wait().exit_code, 0);
}

TEST(FormView, KeyboardMovesAsInADialogAndCloseIsRefused) {
  EnsureDisplay();
  WorkFolder work("form-keys");
  FormApp app(WizardForm(work.Path()), kWizard);
  auto focus = [] { return Trimmed(Driver({"focus", kWizard}).output); };

  // Tab follows TabOrder, into the group box and back out; the first control starts.
  EXPECT_EQ(focus(), "FolderEdit");
  Driver({"keys", kWizard, "Tab"});
  EXPECT_EQ(focus(), "BrowseButton");
  Driver({"keys", kWizard, "Tab"});
  EXPECT_EQ(focus(), "DocsCheck");
  // Tab stops at the checked radio button of a group and passes over the others.
  Driver({"keys", kWizard, "Tab", "Tab", "Tab"});
  EXPECT_EQ(focus(), "TypeCombo");
  Driver({"keys", kWizard, "Shift+Tab"});
  EXPECT_EQ(focus(), "AllUsersRadio");
  Driver({"keys", kWizard, "Down"});  // arrows move within the group
  EXPECT_EQ(focus(), "MeRadio");

  // Mnemonics: a check box's toggles it, a label's moves to its FocusControl.
  Driver({"keys", kWizard, "Alt+I"});
  EXPECT_TRUE(app.Logged("click DocsCheck")) << app.Events();
  EXPECT_EQ(ListControls(kWizard).at("DocsCheck").state, "unchecked");
  Driver({"keys", kWizard, "Alt+D"});
  EXPECT_EQ(focus(), "FolderEdit");

  // Enter presses the Default button, Esc the Cancel button.
  Driver({"keys", kWizard, "Enter"});
  EXPECT_TRUE(app.Logged("click NextButton")) << app.Events();
  Driver({"keys", kWizard, "Esc"});
  EXPECT_TRUE(app.Logged("click CancelButton")) << app.Events();

  // The close box is greyed (the program reads its own system menu when it writes the
  // values), and neither a close request nor Alt+F4 closes the form.
  EXPECT_EQ(app.ReadValues()["form.CloseItem"], "grayed");
  Driver({"close", kWizard});
  Driver({"keys", kWizard, "Alt+F4"});
  EXPECT_EQ(Driver({"wait", kWizard, "1"}).exit_code, 0);
  EXPECT_FALSE(app.Logged("closed"));

  EXPECT_EQ(Driver({"click", kWizard, "BackButton"}).exit_code, 0);
  EXPECT_EQ(app.Wait().exit_code, 0);
}

TEST(FormView, MovesKeepTheFormOnTheScreen) {
  EnsureDisplay();
  WorkFolder work("form-move");
  const fs::path dfm = WizardForm(work.Path());
  struct Case {
    int x, y;
    int left, top;  // -1: against the right or bottom edge of the 1024 x 768 screen
  } cases[] = {{100, 80, 100, 80}, {-40, -30, 0, 0}, {900, 700, -1, -1}, {600, -5, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    FormApp app(dfm, kWizard, {"--move", std::to_string(c.x), std::to_string(c.y), "--write-now"});
    int left, top, width, height;
    std::istringstream(Driver({"window", kWizard}).output) >> left >> top >> width >> height;
    EXPECT_EQ(left, c.left >= 0 ? c.left : 1024 - width);
    EXPECT_EQ(top, c.top >= 0 ? c.top : 768 - height);
    // The position the view reports is where the window is.
    const Values v = app.ReadValues();
    EXPECT_EQ(v.at("form.Left"), std::to_string(left));
    EXPECT_EQ(v.at("form.Top"), std::to_string(top));
    Driver({"click", kWizard, "BackButton"});
    app.Wait();
  }
}

TEST(FormView, CloseIsTakenWhenTheViewAllowsIt) {
  EnsureDisplay();
  WorkFolder work("form-close");
  FormApp app(WizardForm(work.Path()), kWizard, {"--can-close"});
  Driver({"close", kWizard});
  EXPECT_EQ(Driver({"gone", kWizard, "10"}).exit_code, 0);
  EXPECT_EQ(app.Wait().exit_code, 0);
  EXPECT_TRUE(app.Logged("closed")) << app.Events();
}


std::string Le32(int32_t n) {
  const auto u = static_cast<uint32_t>(n);
  return std::string{static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                     static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
}
// Designed tree nodes as a form stores them: top-level count, then each node's record
// (size, four indexes, data, child count, text) before its children.
std::string TreeNodes() {
  auto node = [](const std::string& text, int children) {
    return Le32(static_cast<int32_t>(25 + text.size())) + Le32(-1) + Le32(-1) + Le32(-1) + Le32(-1) + Le32(0) +
           Le32(children) + ShortString(text);
  };
  return Le32(2) + node("Program", 2) + node("Core files", 0) + node("Help", 0) + node("Tools", 0);
}

// The gallery form holds one component of each of the 33 classes; pictures are single
// colours so that the screenshot shows whether each format was read.
fs::path GalleryForm(const fs::path& folder) {
  const std::string glyph = MakePicture(
      folder, "-size 32x16 xc:'rgb(255,0,255)' -fill 'rgb(0,128,0)' -draw 'polygon 2,8 12,2 12,14' "
              "-fill 'rgb(128,128,128)' -draw 'polygon 18,8 28,2 28,14'", "BMP3:glyph.bmp");
  const std::string bitmap = MakePicture(folder, "-size 32x32 xc:'rgb(200,0,0)'", "BMP3:red.bmp");
  const std::string jpeg = MakePicture(folder, "-size 32x32 xc:'rgb(0,160,0)'", "green.jpg");
  const std::string gif = MakePicture(folder, "-size 32x32 xc:'rgb(0,0,200)'", "blue.gif");
  const std::string icon = MakePicture(folder, "-size 32x32 xc:'rgb(200,0,200)'", "magenta.ico");
  // A transparent picture: its bottom-left colour (magenta) leaves the form's colour showing.
  const std::string transparent = MakePicture(
      folder, "-size 32x32 xc:'rgb(255,0,255)' -fill 'rgb(0,160,0)' -draw 'rectangle 8,8 23,23'", "BMP3:see.bmp");
  return CompileForm(folder, "gallery",
                     {{"GLYPH", Hex(Counted(glyph))},
                      {"BITMAP", Hex(ShortString("TBitmap") + Counted(bitmap))},
                      {"JPEG", Hex(ShortString("TJPEGImage") + Counted(jpeg))},
                      {"GIF", Hex(ShortString("TGIFImage") + Counted(gif))},
                      {"ICON", Hex(ShortString("TIcon") + icon)},
                      {"TRANSPARENT", Hex(ShortString("TBitmap") + Counted(transparent))},
                      {"NODES", Hex(TreeNodes())}});
}

constexpr char kGallery[] = "Control Gallery";

TEST(FormView, EveryClassBecomesItsWindow) {
  EnsureDisplay();
  WorkFolder work("form-gallery");
  const fs::path files = work / "files";
  fs::create_directories(files / "Sub One");
  fs::create_directories(files / "Sub Two");
  WriteAll(files / "notes.txt", "text\r\n");
  WriteAll(files / "setup.ini", "[x]\r\n");
  FormApp app(GalleryForm(work.Path()), kGallery, {"--folder", WindowsPath(files)});
  const auto controls = ListControls(kGallery);
  const std::pair<const char*, const char*> classes[] = {
      {"Label1", "Static"},          {"Edit1", "Edit"},
      {"MaskEdit1", "Edit"},         {"Memo1", "Edit"},
      {"RichEdit1", "RichEdit20A"},  {"Button1", "Button"},
      {"BitBtn1", "Button"},         {"SpeedButton1", "Button"},
      {"CheckBox1", "Button"},       {"RadioButton1", "Button"},
      {"ListBox1", "ListBox"},       {"ComboBox1", "ComboBox"},
      {"GroupBox1", "OrvFormContainer"}, {"Panel1", "OrvFormContainer"},
      {"Image1", "OrvFormGraphic"},  {"Shape1", "OrvFormGraphic"},
      {"Bevel1", "OrvFormGraphic"},  {"StaticText1", "Static"},
      {"TrackBar1", "msctls_trackbar32"}, {"ProgressBar1", "msctls_progress32"},
      {"UpDown1", "msctls_updown32"}, {"Animate1", "SysAnimate32"},
      {"CheckListBox1", "ListBox"},  {"TreeView1", "SysTreeView32"},
      {"htmlLite1", "OrvHtmlViewer"}, {"FileListBox1", "ListBox"},
      {"DirectoryListBox1", "ListBox"}, {"DriveComboBox1", "ComboBox"},
      {"FilterComboBox1", "ComboBox"}, {"PTShellTree1", "SysTreeView32"},
      {"PTShellList1", "SysListView32"}, {"PTShellCombo1", "ComboBox"},
      {"FlashFrame1", "OrvFormContainer"},
  };
  for (const auto& [name, cls] : classes) {
    ASSERT_TRUE(controls.count(name)) << name;
    EXPECT_EQ(controls.at(name).cls, cls) << name;
  }
  // A shape inside a group box lies at the box's position plus its own.
  EXPECT_EQ(controls.at("Shape1").left, 392 + 12);
  EXPECT_EQ(controls.at("Shape1").top, 72 + 20);
  EXPECT_EQ(controls.at("TrackBar1").state, "position=3");
  EXPECT_EQ(controls.at("UpDown1").state, "position=5");
  EXPECT_EQ(controls.at("ProgressBar1").state, "position=60");
  EXPECT_EQ(controls.at("Memo1").text, "TMemo line one  line two");  // two lines, shown by the list as one
  // Glyph buttons of a Kind without a stored caption show the Kind's.
  EXPECT_EQ(controls.at("OkBitBtn").text, "OK");
  EXPECT_EQ(controls.at("CancelBitBtn").text, "Cancel");

  // The folder controls show the working folder of the file system.
  EXPECT_EQ(Driver({"choose", kGallery, "FileListBox1", "notes.txt"}).exit_code, 0);
  EXPECT_EQ(Driver({"choose", kGallery, "ListBox1", "Beta"}).exit_code, 0);
  EXPECT_EQ(Driver({"click", kGallery, "CloseButton"}).exit_code, 0);  // Tag 2: values, then the end
  EXPECT_EQ(app.Wait().exit_code, 0);
  const Values v = app.ReadValues();
  const std::string folder = WindowsPath(files) + "\\";
  for (const char* name : {"FileListBox1", "DirectoryListBox1", "PTShellTree1", "PTShellList1", "PTShellCombo1"}) {
    ASSERT_TRUE(v.count(std::string(name) + ".Folder")) << name;
    EXPECT_EQ(v.at(std::string(name) + ".Folder"), folder) << name;
  }
  EXPECT_EQ(v.at("FileListBox1.Selected"), folder + "notes.txt");
  EXPECT_EQ(v.at("ListBox1.Selected"), "Beta");
  EXPECT_EQ(v.at("DriveComboBox1.Selected"), folder.substr(0, 3));
  EXPECT_EQ(v.at("FilterComboBox1.Selected"), "*.*");
  EXPECT_TRUE(app.Logged("change FileListBox1")) << app.Events();
  EXPECT_TRUE(app.Logged("click ListBox1")) << app.Events();
}

TEST(FormView, GalleryEventsCarryTheirValues) {
  EnsureDisplay();
  WorkFolder work("form-events");
  FormApp app(GalleryForm(work.Path()), kGallery);
  for (const char* name : {"Shape1", "Image1", "Label1", "TrackBar1"})
    EXPECT_EQ(Driver({"click", kGallery, name}).exit_code, 0) << name;
  EXPECT_EQ(Driver({"click", kGallery, "TreeView1", "30", "26"}).exit_code, 0);  // the second row's text
  EXPECT_EQ(Driver({"click", kGallery, "CheckListBox1"}).exit_code, 0);
  // The click reaches the list as a posted message: the space goes to it once it has the
  // focus, not to the control that had it before (a button would close the form).
  ASSERT_TRUE(WaitUntil([] { return Driver({"focus", kGallery}).output.rfind("CheckListBox1", 0) == 0; }, 60));
  Driver({"keys", kGallery, "Space"});  // the check list box has the focus: its item's mark
  // A masked edit takes what its mask allows, upper-cased, around its literal.
  EXPECT_EQ(Driver({"type", kGallery, "SerialEdit", "ab-1c?d"}).exit_code, 0);
  EXPECT_EQ(ListControls(kGallery).at("SerialEdit").text, "AB1CD-_____");
  // Enter and Esc reach the glyph buttons whose Kinds are OK and Cancel.
  Driver({"keys", kGallery, "Enter", "Esc"});
  // A speed button of a group stays down after a click (its Tag 1 writes the values); a
  // second click releases it, since its group allows all up.
  EXPECT_EQ(Driver({"click", kGallery, "SpeedButton1"}).exit_code, 0);
  EXPECT_EQ(app.ReadValues()["SpeedButton1.Down"], "True");
  EXPECT_EQ(Driver({"click", kGallery, "SpeedButton1"}).exit_code, 0);
  const std::string track = ListControls(kGallery).at("TrackBar1").state;
  EXPECT_EQ(Driver({"click", kGallery, "CloseButton"}).exit_code, 0);
  EXPECT_EQ(app.Wait().exit_code, 0);

  for (const char* event : {"mouseup Shape1 left", "click Image1", "click Label1", "mouseup TreeView1 left",
                            "change TreeView1", "click CheckListBox1", "change CheckListBox1", "change TrackBar1",
                            "click SpeedButton1", "click OkBitBtn", "click CancelBitBtn", "change SerialEdit"})
    EXPECT_TRUE(app.Logged(event)) << event << " in\n" << app.Events();
  const Values v = app.ReadValues();
  // The designed nodes; the click selected the collapsed tree's second row.
  EXPECT_EQ(v.at("TreeView1.Nodes"), "Program|>Core files|>Help|Tools");
  EXPECT_EQ(v.at("TreeView1.Selected"), "Tools");
  EXPECT_EQ(v.at("CheckListBox1.Checks"), "010");  // the middle item was clicked, then ticked
  EXPECT_EQ(v.at("CheckListBox1.Selected"), "Help files");
  EXPECT_NE(v.at("TrackBar1.Position"), "3");
  EXPECT_EQ("position=" + v.at("TrackBar1.Position"), track);
  EXPECT_EQ(v.at("SpeedButton1.Down"), "False");
  EXPECT_EQ(v.at("SerialEdit.Text"), "AB1CD-");  // the literal saved, the blanks dropped at the end
}

TEST(FormView, PicturesOfEveryFormatAreDrawn) {
  EnsureDisplay();
  WorkFolder work("form-pictures");
  FormApp app(GalleryForm(work.Path()), kGallery);
  int left, top, width, height, client_w, client_h;
  std::istringstream(Driver({"window", kGallery}).output) >> left >> top >> width >> height >> client_w >> client_h;
  const fs::path png = Screenshot(kGallery, work.Path(), "form-view-gallery");
  const int border = (width - client_w) / 2, caption = height - client_h - border;
  auto pixel = [&](int x, int y) { return PixelAt(png, border + x, caption + y); };
  // The middle of each 32 x 32 image, and a point of the glyph's arrow (the button's face
  // where its transparent colour was).
  EXPECT_EQ(pixel(520 + 16, 72 + 16), "srgb(200,0,0)");    // bitmap
  EXPECT_EQ(pixel(600 + 16, 72 + 16), "srgb(0,0,200)");    // GIF
  EXPECT_EQ(pixel(520 + 16, 108 + 16), "srgb(200,0,200)"); // icon
  const std::string jpeg = pixel(560 + 16, 72 + 16);       // JPEG is lossy: nearly green
  int r = -1, g = -1, b = -1;
  std::sscanf(jpeg.c_str(), "srgb(%d,%d,%d)", &r, &g, &b);
  EXPECT_LT(r, 20) << jpeg;
  EXPECT_GT(g, 140) << jpeg;
  EXPECT_LT(b, 20) << jpeg;
  // A transparent label over the bitmap shows the bitmap around its text.
  const ControlInfo label = ListControls(kGallery).at("SeeThroughLabel");
  EXPECT_EQ(pixel(label.left + label.width - 1, label.top), "srgb(200,0,0)");
  // The transparent bitmap: green in the middle, the form's colour in its corner.
  EXPECT_EQ(pixel(600 + 16, 108 + 16), "srgb(0,160,0)");
  EXPECT_EQ(pixel(600 + 2, 108 + 2), pixel(600 - 3, 108 + 2));
  EXPECT_EQ(Driver({"click", kGallery, "CloseButton"}).exit_code, 0);
  EXPECT_EQ(app.Wait().exit_code, 0);
}


TEST(FormView, ScalesFromItsDesignDpiToTheScreens) {
  EnsureDisplay();
  WorkFolder work("form-dpi");
  const fs::path dfm = WizardForm(work.Path());
  std::map<std::string, ControlInfo> at96, at144;
  {
    FormApp app(dfm, kWizard);
    at96 = ListControls(kWizard);
    Driver({"click", kWizard, "BackButton"});
    app.Wait();
  }
  {
    ScreenDpi dpi(144);
    FormApp app(dfm, kWizard, {"--write-now"});
    at144 = ListControls(kWizard);
    Screenshot(kWizard, work.Path(), "form-view-wizard-144dpi");
    EXPECT_EQ(app.ReadValues()["form.dpi"], "144");
    Driver({"click", kWizard, "BackButton"});
    app.Wait();

    // Pictures grow with their controls: the 32-pixel icon and bitmap fill 48 pixels.
    FormApp gallery(GalleryForm(work.Path()), kGallery);
    int left, top, width, height, client_w, client_h;
    std::istringstream(Driver({"window", kGallery}).output) >> left >> top >> width >> height >> client_w >> client_h;
    const fs::path png = Screenshot(kGallery, work.Path(), "form-view-gallery-144dpi");
    const int border = (width - client_w) / 2, caption = height - client_h - border;
    EXPECT_EQ(PixelAt(png, border + 520 * 3 / 2 + 45, caption + 108 * 3 / 2 + 45), "srgb(200,0,200)");  // icon
    EXPECT_EQ(PixelAt(png, border + 520 * 3 / 2 + 45, caption + 72 * 3 / 2 + 45), "srgb(200,0,0)");     // bitmap
    Driver({"click", kGallery, "CloseButton"});
    gallery.Wait();
  }
  // Every control's rectangle is one and a half times as large, to a pixel of rounding;
  // auto-sized labels follow their font, which grows the same way.
  for (const char* name : {"HeaderPanel", "FolderEdit", "BrowseButton", "OptionsGroup", "DocsCheck", "MeRadio",
                           "SpaceProgress", "NextButton", "CancelButton", "IntroLabel", "TitleLabel", "HeaderImage"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(at96.count(name) && at144.count(name));
    const ControlInfo &a = at96.at(name), &b = at144.at(name);
    EXPECT_NEAR(b.left, a.left * 1.5, 1);
    EXPECT_NEAR(b.top, a.top * 1.5, 1);
    EXPECT_NEAR(b.width, a.width * 1.5, name == std::string("TitleLabel") ? 6 : 1);
    EXPECT_NEAR(b.height, a.height * 1.5, name == std::string("TitleLabel") ? 3 : 1);
  }
}

}  // namespace
}  // namespace setup::wine
