#include "forms/published_properties.hpp"

#include <iterator>

#include "base/text.hpp"

namespace setup::forms {

namespace {

using K = PropertyKind;
using C = ControlClass;

// ---- Identifier lists (enumerations and set members), in ordinal order -------------------

constexpr const char* kAlign[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"};
constexpr const char* kAnchors[] = {"akLeft", "akTop", "akRight", "akBottom"};
constexpr const char* kAlignment[] = {"taLeftJustify", "taRightJustify", "taCenter"};
constexpr const char* kLeftRight[] = {"taLeftJustify", "taRightJustify"};
constexpr const char* kFontStyle[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
constexpr const char* kBorderStyle[] = {"bsNone", "bsSingle"};
constexpr const char* kFormBorderStyle[] = {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"};
constexpr const char* kBorderIcons[] = {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"};
constexpr const char* kPosition[] = {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                     "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"};
constexpr const char* kFormStyle[] = {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"};
constexpr const char* kWindowState[] = {"wsNormal", "wsMinimized", "wsMaximized"};
constexpr const char* kCharCase[] = {"ecNormal", "ecUpperCase", "ecLowerCase"};
constexpr const char* kScrollStyle[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
constexpr const char* kTextLayout[] = {"tlTop", "tlCenter", "tlBottom"};
constexpr const char* kComboStyle[] = {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"};
constexpr const char* kBevelCut[] = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
constexpr const char* kBitBtnKind[] = {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo",
                                       "bkClose", "bkAbort", "bkRetry", "bkIgnore", "bkAll"};
constexpr const char* kButtonLayout[] = {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"};
constexpr const char* kShapeType[] = {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"};
constexpr const char* kBrushStyle[] = {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                       "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};
constexpr const char* kPenStyle[] = {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"};
constexpr const char* kBevelShape[] = {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"};
constexpr const char* kBevelStyle[] = {"bsLowered", "bsRaised"};
constexpr const char* kStaticBorderStyle[] = {"sbsNone", "sbsSingle", "sbsSunken"};
constexpr const char* kTrackBarOrientation[] = {"trHorizontal", "trVertical"};
constexpr const char* kTickMark[] = {"tmBottomRight", "tmTopLeft", "tmBoth"};
constexpr const char* kTickStyle[] = {"tsNone", "tsAuto", "tsManual"};
constexpr const char* kProgressBarOrientation[] = {"pbHorizontal", "pbVertical"};
constexpr const char* kUpDownOrientation[] = {"udHorizontal", "udVertical"};
constexpr const char* kUpDownAlignButton[] = {"udLeft", "udRight"};
constexpr const char* kCommonAvi[] = {"aviNone", "aviFindFolder", "aviFindFile", "aviFindComputer", "aviCopyFiles",
                                      "aviCopyFile", "aviRecycleFile", "aviEmptyRecycle", "aviDeleteFile"};
constexpr const char* kSortType[] = {"stNone", "stData", "stText", "stBoth"};
constexpr const char* kFileType[] = {"ftReadOnly", "ftHidden", "ftSystem", "ftVolumeID", "ftDirectory", "ftArchive", "ftNormal"};
constexpr const char* kTextCase[] = {"tcLowerCase", "tcUpperCase"};

// ---- Property groups shared by the class tables -----------------------------------------

// Every control (TControl's published part as dialogs use it).
constexpr PropertyInfo kControl[] = {
    {"Name", K::Name, ""},
    {"Left", K::Integer, "0"},
    {"Top", K::Integer, "0"},
    {"Width", K::Integer, "0"},
    {"Height", K::Integer, "0"},
    {"Align", K::Enum, "alNone", kAlign},
    {"Anchors", K::Set, "[akLeft,akTop]", kAnchors},
    {"Cursor", K::Cursor, "crDefault"},
    {"Enabled", K::Boolean, "True"},
    {"HelpContext", K::Integer, "0"},
    {"Hint", K::String, ""},
    {"ParentShowHint", K::Boolean, "True"},
    {"ShowHint", K::Boolean, "False"},
    {"Tag", K::Integer, "0"},
    {"Visible", K::Boolean, "True"},
};

// A control's font; unstored values follow the parent's font while ParentFont is True.
constexpr PropertyInfo kFont[] = {
    {"Font.Charset", K::Charset, "DEFAULT_CHARSET", {}, nullptr, "ParentFont"},
    {"Font.Color", K::Color, "clWindowText", {}, nullptr, "ParentFont"},
    {"Font.Height", K::Integer, "-11", {}, nullptr, "ParentFont"},
    {"Font.Name", K::String, "MS Sans Serif", {}, nullptr, "ParentFont"},
    {"Font.Size", K::FontSize, "8", {}, nullptr, "ParentFont"},
    {"Font.Style", K::Set, "[]", kFontStyle, nullptr, "ParentFont"},
    {"ParentFont", K::Boolean, "True"},
};

// A control's own colour; unstored it follows the parent's while ParentColor is True.
constexpr PropertyInfo kColor[] = {
    {"Color", K::Color, "clBtnFace", {}, nullptr, "ParentColor"},
    {"ParentColor", K::Boolean, "True"},
};

// Controls with a window of their own.
constexpr PropertyInfo kWinControl[] = {
    {"TabOrder", K::TabOrder, ""},
    {"TabStop", K::Boolean, "True"},
};

constexpr PropertyInfo kCaption[] = {{"Caption", K::String, ""}};
constexpr PropertyInfo kText[] = {{"Text", K::String, ""}};

// Single-line edits (TEdit, TMaskEdit).
constexpr PropertyInfo kEdit[] = {
    {"AutoSelect", K::Boolean, "True"},
    {"AutoSize", K::Boolean, "True"},
    {"BorderStyle", K::Enum, "bsSingle", kBorderStyle},
    {"CharCase", K::Enum, "ecNormal", kCharCase},
    {"HideSelection", K::Boolean, "True"},
    {"MaxLength", K::Integer, "0"},
    {"PasswordChar", K::Char, "#0"},
    {"ReadOnly", K::Boolean, "False"},
};

// Multi-line edits (TMemo, TRichEdit).
constexpr PropertyInfo kMemo[] = {
    {"Alignment", K::Enum, "taLeftJustify", kAlignment},
    {"BorderStyle", K::Enum, "bsSingle", kBorderStyle},
    {"HideSelection", K::Boolean, "True"},
    {"Lines", K::Strings, "", {}, "Lines.Strings"},
    {"MaxLength", K::Integer, "0"},
    {"ReadOnly", K::Boolean, "False"},
    {"ScrollBars", K::Enum, "ssNone", kScrollStyle},
    {"WantReturns", K::Boolean, "True"},
    {"WantTabs", K::Boolean, "False"},
    {"WordWrap", K::Boolean, "True"},
};

// Push buttons (TButton, TBitBtn).
constexpr PropertyInfo kButton[] = {
    {"Cancel", K::Boolean, "False"},
    {"Default", K::Boolean, "False"},
    {"ModalResult", K::Integer, "0"},
};

// Glyph buttons (TBitBtn, TSpeedButton).
constexpr PropertyInfo kGlyphButton[] = {
    {"Layout", K::Enum, "blGlyphLeft", kButtonLayout},
    {"Margin", K::Integer, "-1"},
    {"NumGlyphs", K::Integer, "1"},
    {"Spacing", K::Integer, "4"},
};

// Check boxes and radio buttons (TRzCheckBox, TRzRadioButton).
constexpr PropertyInfo kCheck[] = {
    {"Alignment", K::Enum, "taRightJustify", kLeftRight},
    {"AutoSize", K::Boolean, "True"},
    {"Checked", K::Boolean, "False"},
    {"Transparent", K::Boolean, "False"},
    {"WordWrap", K::Boolean, "False"},
};

// Item lists (TListBox, TCheckListBox).
constexpr PropertyInfo kListBox[] = {
    {"BorderStyle", K::Enum, "bsSingle", kBorderStyle},
    {"Columns", K::Integer, "0"},
    {"IntegralHeight", K::Boolean, "False"},
    {"ItemHeight", K::Integer, "13"},
    {"Items", K::Strings, "", {}, "Items.Strings"},
    {"MultiSelect", K::Boolean, "False"},
    {"Sorted", K::Boolean, "False"},
};

// Position controls (TTrackBar, TProgressBar, TUpDown); the defaults differ per class.
constexpr PropertyInfo kRange[] = {
    {"Max", K::Integer, "100"},
    {"Min", K::Integer, "0"},
    {"Position", K::Integer, "0"},
};

// Text labels (TLabel, TStaticText).
constexpr PropertyInfo kLabel[] = {
    {"Alignment", K::Enum, "taLeftJustify", kAlignment},
    {"AutoSize", K::Boolean, "True"},
    {"FocusControl", K::Component, ""},
    {"ShowAccelChar", K::Boolean, "True"},
    {"Transparent", K::Boolean, "False"},
};

// The window colour of edits and lists: their own, not their parent's.
constexpr PropertyInfo kWindowColor[] = {
    {"Color", K::Color, "clWindow", {}, nullptr, "ParentColor"},
    {"ParentColor", K::Boolean, "False"},
};

// ---- Class tables -------------------------------------------------------------------------

// The groups a class takes, as bits; they are laid down in this order.
namespace g {
enum : uint16_t {
  Control = 1 << 0, Font = 1 << 1, Color = 1 << 2, Win = 1 << 3, Caption = 1 << 4, Text = 1 << 5,
  Edit = 1 << 6, Memo = 1 << 7, Button = 1 << 8, Glyph = 1 << 9, Check = 1 << 10, List = 1 << 11,
  Range = 1 << 12, Label = 1 << 13, WindowColor = 1 << 14,
};
}  // namespace g
constexpr std::span<const PropertyInfo> kGroups[] = {kControl, kFont,  kColor, kWinControl, kCaption,
                                                     kText,    kEdit,  kMemo,  kButton,     kGlyphButton,
                                                     kCheck,   kListBox, kRange, kLabel,    kWindowColor};

// Replaces the default of an entry taken from a group.
struct DefaultOverride {
  const char* name;
  const char* default_text;
};

struct ClassLayout {
  ControlClass id;
  const char* width;   // the defaults of Width and Height; nullptr: the entries' own
  const char* height;
  uint16_t groups;     // g:: bits
  std::span<const PropertyInfo> own;        // added, or replacing a group's entry of the same name
  std::span<const DefaultOverride> defaults;
};

// The form: no parent to follow, so its font and colour stand on their own.
constexpr PropertyInfo kForm[] = {
    {"Name", K::Name, ""},
    {"Left", K::Integer, "0"},
    {"Top", K::Integer, "0"},
    {"Width", K::Integer, "468"},
    {"Height", K::Integer, "206"},
    {"ActiveControl", K::Component, ""},
    {"AutoScroll", K::Boolean, "True"},
    {"BorderIcons", K::Set, "[biSystemMenu,biMinimize,biMaximize]", kBorderIcons},
    {"BorderStyle", K::Enum, "bsDialog", kFormBorderStyle},
    {"Caption", K::String, "PoolTemplate"},
    {"ClientHeight", K::Integer, "181"},
    {"ClientWidth", K::Integer, "462"},
    {"Color", K::Color, "clBtnFace"},
    {"Cursor", K::Cursor, "crDefault"},
    {"Enabled", K::Boolean, "True"},
    {"Font.Charset", K::Charset, "DEFAULT_CHARSET"},
    {"Font.Color", K::Color, "clWindowText"},
    {"Font.Height", K::Integer, "-11"},
    {"Font.Name", K::String, "MS Sans Serif"},
    {"Font.Size", K::FontSize, "8"},
    {"Font.Style", K::Set, "[]", kFontStyle},
    {"FormStyle", K::Enum, "fsNormal", kFormStyle},
    {"HelpContext", K::Integer, "0"},
    {"Hint", K::String, ""},
    {"KeyPreview", K::Boolean, "False"},
    {"OldCreateOrder", K::Boolean, "False"},
    {"PixelsPerInch", K::Integer, "96"},
    {"Position", K::Enum, "poScreenCenter", kPosition},
    {"Scaled", K::Boolean, "True"},
    {"ShowHint", K::Boolean, "False"},
    {"Tag", K::Integer, "0"},
    {"TextHeight", K::Integer, "13"},
    {"Visible", K::Boolean, "False"},
    {"WindowState", K::Enum, "wsNormal", kWindowState},
};

constexpr PropertyInfo kLabelOwn[] = {
    {"Layout", K::Enum, "tlTop", kTextLayout},
    {"WordWrap", K::Boolean, "False"},
};
constexpr PropertyInfo kComboBoxOwn[] = {
    {"CharCase", K::Enum, "ecNormal", kCharCase},
    {"DropDownCount", K::Integer, "8"},
    {"ItemHeight", K::Integer, "13"},
    {"ItemIndex", K::Integer, "-1"},
    {"Items", K::Strings, "", {}, "Items.Strings"},
    {"MaxLength", K::Integer, "0"},
    {"Sorted", K::Boolean, "False"},
    {"Style", K::Enum, "csDropDown", kComboStyle},
};
constexpr DefaultOverride kGroupBoxDefaults[] = {{"TabStop", "False"}};
constexpr PropertyInfo kPanelOwn[] = {
    {"Alignment", K::Enum, "taCenter", kAlignment},
    {"AutoSize", K::Boolean, "False"},
    {"BevelInner", K::Enum, "bvNone", kBevelCut},
    {"BevelOuter", K::Enum, "bvRaised", kBevelCut},
    {"BevelWidth", K::Integer, "1"},
    {"BorderStyle", K::Enum, "bsNone", kBorderStyle},
    {"BorderWidth", K::Integer, "0"},
};
constexpr DefaultOverride kPanelDefaults[] = {{"ParentColor", "False"}, {"TabStop", "False"}};
constexpr PropertyInfo kBitBtnOwn[] = {{"Kind", K::Enum, "bkCustom", kBitBtnKind}};
constexpr PropertyInfo kSpeedButtonOwn[] = {
    {"AllowAllUp", K::Boolean, "False"},
    {"Down", K::Boolean, "False"},
    {"Flat", K::Boolean, "False"},
    {"GroupIndex", K::Integer, "0"},
    {"Transparent", K::Boolean, "True"},
};
constexpr PropertyInfo kMaskEditOwn[] = {{"EditMask", K::String, ""}};
constexpr PropertyInfo kImageOwn[] = {
    {"AutoSize", K::Boolean, "False"},
    {"Center", K::Boolean, "False"},
    {"IncrementalDisplay", K::Boolean, "False"},
    {"Proportional", K::Boolean, "False"},
    {"Stretch", K::Boolean, "False"},
    {"Transparent", K::Boolean, "False"},
};
constexpr PropertyInfo kShapeOwn[] = {
    {"Brush.Color", K::Color, "clWhite"},
    {"Brush.Style", K::Enum, "bsSolid", kBrushStyle},
    {"Pen.Color", K::Color, "clBlack"},
    {"Pen.Style", K::Enum, "psSolid", kPenStyle},
    {"Pen.Width", K::Integer, "1"},
    {"Shape", K::Enum, "stRectangle", kShapeType},
};
constexpr PropertyInfo kBevelOwn[] = {
    {"Shape", K::Enum, "bsBox", kBevelShape},
    {"Style", K::Enum, "bsLowered", kBevelStyle},
};
constexpr PropertyInfo kStaticTextOwn[] = {{"BorderStyle", K::Enum, "sbsNone", kStaticBorderStyle}};
constexpr DefaultOverride kStaticTextDefaults[] = {{"TabStop", "False"}, {"Transparent", "True"}};
constexpr PropertyInfo kRichEditOwn[] = {{"PlainText", K::Boolean, "False"}};
constexpr PropertyInfo kTrackBarOwn[] = {
    {"Frequency", K::Integer, "1"},
    {"LineSize", K::Integer, "1"},
    {"Orientation", K::Enum, "trHorizontal", kTrackBarOrientation},
    {"PageSize", K::Integer, "2"},
    {"SelEnd", K::Integer, "0"},
    {"SelStart", K::Integer, "0"},
    {"TickMarks", K::Enum, "tmBottomRight", kTickMark},
    {"TickStyle", K::Enum, "tsAuto", kTickStyle},
};
constexpr DefaultOverride kTrackBarDefaults[] = {{"Max", "10"}};
constexpr PropertyInfo kProgressBarOwn[] = {
    {"Orientation", K::Enum, "pbHorizontal", kProgressBarOrientation},
    {"Smooth", K::Boolean, "False"},
    {"Step", K::Integer, "10"},
};
constexpr DefaultOverride kProgressBarDefaults[] = {{"TabStop", "False"}};
constexpr PropertyInfo kUpDownOwn[] = {
    {"AlignButton", K::Enum, "udRight", kUpDownAlignButton},
    {"ArrowKeys", K::Boolean, "True"},
    {"Associate", K::Component, ""},
    {"Increment", K::Integer, "1"},
    {"Orientation", K::Enum, "udVertical", kUpDownOrientation},
    {"Thousands", K::Boolean, "True"},
    {"Wrap", K::Boolean, "False"},
};
constexpr PropertyInfo kAnimateOwn[] = {
    {"Active", K::Boolean, "False"},
    {"AutoSize", K::Boolean, "True"},
    {"Center", K::Boolean, "True"},
    {"CommonAVI", K::Enum, "aviNone", kCommonAvi},
    {"FileName", K::String, ""},
    {"Repetitions", K::Integer, "0"},
    {"StartFrame", K::Integer, "1"},
    {"StopFrame", K::Integer, "0"},
    {"Transparent", K::Boolean, "True"},
};
constexpr DefaultOverride kAnimateDefaults[] = {{"TabStop", "False"}};
constexpr PropertyInfo kCheckListBoxOwn[] = {{"AllowGrayed", K::Boolean, "False"}, {"Flat", K::Boolean, "True"}};
constexpr PropertyInfo kTreeViewOwn[] = {
    {"AutoExpand", K::Boolean, "False"},
    {"BorderStyle", K::Enum, "bsSingle", kBorderStyle},
    {"HideSelection", K::Boolean, "True"},
    {"Indent", K::Integer, "19"},
    {"ReadOnly", K::Boolean, "False"},
    {"RowSelect", K::Boolean, "False"},
    {"ShowButtons", K::Boolean, "True"},
    {"ShowLines", K::Boolean, "True"},
    {"ShowRoot", K::Boolean, "True"},
    {"SortType", K::Enum, "stNone", kSortType},
};
constexpr PropertyInfo kFileListOwn[] = {
    {"FileEdit", K::Component, ""},
    {"FileType", K::Set, "[ftNormal]", kFileType},
    {"IntegralHeight", K::Boolean, "False"},
    {"ItemHeight", K::Integer, "13"},
    {"Mask", K::String, "*.*"},
    {"MultiSelect", K::Boolean, "False"},
    {"ShowGlyphs", K::Boolean, "False"},
};
constexpr PropertyInfo kDirListOwn[] = {
    {"DirLabel", K::Component, ""},
    {"FileList", K::Component, ""},
    {"IntegralHeight", K::Boolean, "False"},
    {"ItemHeight", K::Integer, "16"},
};
constexpr PropertyInfo kDriveComboOwn[] = {
    {"DirList", K::Component, ""},
    {"TextCase", K::Enum, "tcLowerCase", kTextCase},
};
constexpr PropertyInfo kFilterComboOwn[] = {
    {"FileList", K::Component, ""},
    {"Filter", K::String, "All files (*.*)|*.*"},
};
constexpr PropertyInfo kFlashOwn[] = {
    {"AutoSize", K::Boolean, "False"},
    {"AutoRegisterFlash", K::Boolean, "True"},
    {"AutoScale", K::Boolean, "True"},
    {"Loop", K::Boolean, "False"},
};
constexpr DefaultOverride kFlashDefaults[] = {{"TabStop", "False"}};

// Indexed by ControlClass: each class's width and height, its groups, its own entries and its
// other defaults.
constexpr ClassLayout kLayouts[] = {
    {C::PoolForm, nullptr, nullptr, 0, kForm, {}},
    {C::Label, "65", "17", g::Control | g::Font | g::Color | g::Caption | g::Label, kLabelOwn, {}},
    {C::Edit, "121", "21", g::Control | g::Font | g::Color | g::Win | g::Text | g::Edit | g::WindowColor, {}, {}},
    {C::Memo, "185", "89", g::Control | g::Font | g::Color | g::Win | g::Memo | g::WindowColor, {}, {}},
    {C::Button, "75", "25", g::Control | g::Font | g::Win | g::Caption | g::Button, {}, {}},
    {C::CheckBox, "97", "17", g::Control | g::Font | g::Color | g::Win | g::Caption | g::Check, {}, {}},
    {C::RadioButton, "113", "17", g::Control | g::Font | g::Color | g::Win | g::Caption | g::Check, {}, {}},
    {C::ListBox, "121", "97", g::Control | g::Font | g::Color | g::Win | g::List | g::WindowColor, {}, {}},
    {C::ComboBox, "145", "21", g::Control | g::Font | g::Color | g::Win | g::Text | g::WindowColor, kComboBoxOwn, {}},
    {C::GroupBox, "185", "105", g::Control | g::Font | g::Color | g::Win | g::Caption, {}, kGroupBoxDefaults},
    {C::Panel, "185", "41", g::Control | g::Font | g::Color | g::Win | g::Caption, kPanelOwn, kPanelDefaults},
    {C::BitBtn, "75", "25", g::Control | g::Font | g::Win | g::Caption | g::Button | g::Glyph, kBitBtnOwn, {}},
    {C::SpeedButton, "23", "22", g::Control | g::Font | g::Caption | g::Glyph, kSpeedButtonOwn, {}},
    {C::MaskEdit, "121", "21", g::Control | g::Font | g::Color | g::Win | g::Text | g::Edit | g::WindowColor, kMaskEditOwn, {}},
    {C::Image, "105", "105", g::Control, kImageOwn, {}},
    {C::Shape, "65", "65", g::Control, kShapeOwn, {}},
    {C::Bevel, "50", "50", g::Control, kBevelOwn, {}},
    {C::StaticText, "65", "17", g::Control | g::Font | g::Color | g::Win | g::Caption | g::Label, kStaticTextOwn, kStaticTextDefaults},
    {C::RichEdit, "185", "89", g::Control | g::Font | g::Color | g::Win | g::Memo | g::WindowColor, kRichEditOwn, {}},
    {C::TrackBar, "150", "45", g::Control | g::Win | g::Range, kTrackBarOwn, kTrackBarDefaults},
    {C::ProgressBar, "150", "16", g::Control | g::Win | g::Range, kProgressBarOwn, kProgressBarDefaults},
    {C::UpDown, "17", "25", g::Control | g::Win | g::Range, kUpDownOwn, {}},
    {C::Animate, "100", "80", g::Control | g::Color | g::Win, kAnimateOwn, kAnimateDefaults},
    {C::CheckListBox, "121", "97", g::Control | g::Font | g::Color | g::Win | g::List | g::WindowColor, kCheckListBoxOwn, {}},
    {C::TreeView, "121", "97", g::Control | g::Font | g::Color | g::Win | g::WindowColor, kTreeViewOwn, {}},
    {C::Html, "150", "150", g::Control | g::Win, {}, {}},
    {C::FileList, "145", "97", g::Control | g::Font | g::Color | g::Win | g::WindowColor, kFileListOwn, {}},
    {C::DirList, "145", "97", g::Control | g::Font | g::Color | g::Win | g::WindowColor, kDirListOwn, {}},
    {C::DriveCombo, "145", "19", g::Control | g::Font | g::Color | g::Win | g::WindowColor, kDriveComboOwn, {}},
    {C::FilterCombo, "145", "21", g::Control | g::Font | g::Color | g::Win | g::WindowColor, kFilterComboOwn, {}},
    {C::ShellTree, "121", "97", g::Control | g::Font | g::Color | g::Win | g::WindowColor, {}, {}},
    {C::ShellList, "121", "97", g::Control | g::Font | g::Color | g::Win | g::WindowColor, {}, {}},
    {C::ShellCombo, "145", "21", g::Control | g::Font | g::Color | g::Win | g::WindowColor, {}, {}},
    {C::Flash, "320", "240", g::Control | g::Font | g::Color | g::Win | g::Caption, kFlashOwn, kFlashDefaults},
};

constexpr bool InClassOrder() {
  for (size_t i = 0; i < std::size(kLayouts); ++i)
    if (static_cast<size_t>(kLayouts[i].id) != i) return false;
  return std::size(kLayouts) == static_cast<size_t>(C::Unknown);
}
static_assert(InClassOrder(), "the layouts stand in ControlClass order, one for each class");

ClassInfo Build(const ClassLayout& layout) {
  ClassInfo info;
  info.id = layout.id;
  info.name = RecordOf(layout.id).name;
  info.windowed = RecordOf(layout.id).windowed;
  auto put = [&info](const PropertyInfo& p) {
    for (auto& existing : info.properties)
      if (SameTextIgnoringCase(existing.name, p.name)) {
        existing = p;
        return;
      }
    info.properties.push_back(p);
  };
  auto set_default = [&info](const char* name, const char* text) {
    for (auto& existing : info.properties)
      if (SameTextIgnoringCase(existing.name, name)) existing.default_text = text;
  };
  for (size_t bit = 0; bit < std::size(kGroups); ++bit)
    if (layout.groups & (1u << bit))
      for (const auto& p : kGroups[bit]) put(p);
  for (const auto& p : layout.own) put(p);
  if (layout.width) set_default("Width", layout.width);
  if (layout.height) set_default("Height", layout.height);
  for (const auto& d : layout.defaults) set_default(d.name, d.default_text);
  return info;
}

// Every class's table, indexed by ControlClass.
const std::vector<ClassInfo>& Tables() {
  static const std::vector<ClassInfo> tables = [] {
    std::vector<ClassInfo> t;
    t.reserve(std::size(kLayouts));
    for (const ClassLayout& layout : kLayouts) t.push_back(Build(layout));
    return t;
  }();
  return tables;
}

}  // namespace

const PropertyInfo* ClassInfo::Find(std::string_view property) const {
  for (const auto& p : properties)
    if (SameTextIgnoringCase(p.name, property)) return &p;
  return nullptr;
}

const ClassInfo* ClassInfoOf(ControlClass c) {
  const auto i = static_cast<size_t>(c);
  return i < Tables().size() ? &Tables()[i] : nullptr;
}

std::span<const ClassInfo> RegisteredClasses() { return std::span(Tables()).subspan(1); }

const ClassInfo& PoolFormClass() { return Tables()[static_cast<size_t>(ControlClass::PoolForm)]; }

const ClassInfo* FindClassInfo(std::string_view class_name) { return ClassInfoOf(ResolveControlClass(class_name)); }

}  // namespace setup::forms
