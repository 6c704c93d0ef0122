/*
 * Describes component classes by their published properties and converts property values between
 * editable text and the stored FormValue. Build merges shared property groups, a class's own
 * entries and changed defaults into a ClassInfo; the results are made at the first request and
 * then kept. A caller goes from FindClassInfo through ClassInfo::Find to a PropertyInfo, whose
 * kind selects the branch in StoredValueToText or TextToStoredValue and whose identifier list
 * limits enumerations and sets. Both conversions report failure as nullopt with an error text, and
 * both bring identifiers to the spelling used in the tables here.
 */
#include "dialogs/published_properties.hpp"

#include <array>
#include <cstdio>
#include <utility>

#include "base/int_text.hpp"
#include "base/text.hpp"

namespace setup::dialogs {

namespace {

using K = PropertyKind;

// ---- Identifier lists (enumerations and set members), in ordinal order -------------------

constexpr const char* kAlign[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"};
// The order shows in the output: both conversions write set members in list order, so a stored
// akTop, akLeft becomes [akLeft,akTop].
constexpr const char* kAnchors[] = {"akLeft", "akTop", "akRight", "akBottom"};
constexpr const char* kAlignment[] = {"taLeftJustify", "taRightJustify", "taCenter"};
// A list without taCenter, used by the check box group; a centred alignment is thereby refused
// there, though labels and memos accept it through kAlignment.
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
// The bs prefix also starts names in the border and bevel lists. They don't clash, because
// IdentIndex searches just the list attached to the property at hand.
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
const PropertyInfo kControl[] = {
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
const PropertyInfo kFont[] = {
    {"Font.Charset", K::Charset, "DEFAULT_CHARSET", {}, nullptr, "ParentFont"},
    {"Font.Color", K::Color, "clWindowText", {}, nullptr, "ParentFont"},
    {"Font.Height", K::Integer, "-11", {}, nullptr, "ParentFont"},
    {"Font.Name", K::String, "MS Sans Serif", {}, nullptr, "ParentFont"},
    {"Font.Size", K::FontSize, "8", {}, nullptr, "ParentFont"},
    {"Font.Style", K::Set, "[]", kFontStyle, nullptr, "ParentFont"},
    {"ParentFont", K::Boolean, "True"},
};

// A control's own colour; unstored it follows the parent's while ParentColor is True.
const PropertyInfo kColor[] = {
    {"Color", K::Color, "clBtnFace", {}, nullptr, "ParentColor"},
    {"ParentColor", K::Boolean, "True"},
};

// Controls with a window of their own.
const PropertyInfo kWinControl[] = {
    {"TabOrder", K::TabOrder, ""},
    {"TabStop", K::Boolean, "True"},
};

// Caption and Text are groups of one entry so that a class can name the one it has: TButton takes
// the caption, TEdit the text, TMemo neither.
const PropertyInfo kCaption[] = {{"Caption", K::String, ""}};
const PropertyInfo kText[] = {{"Text", K::String, ""}};

// Single-line edits (TEdit, TMaskEdit).
const PropertyInfo kEdit[] = {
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
const PropertyInfo kMemo[] = {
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
const PropertyInfo kButton[] = {
    {"Cancel", K::Boolean, "False"},
    {"Default", K::Boolean, "False"},
    {"ModalResult", K::Integer, "0"},
};

// Glyph buttons (TBitBtn, TSpeedButton).
const PropertyInfo kGlyphButton[] = {
    {"Layout", K::Enum, "blGlyphLeft", kButtonLayout},
    {"Margin", K::Integer, "-1"},
    {"NumGlyphs", K::Integer, "1"},
    {"Spacing", K::Integer, "4"},
};

// Check boxes and radio buttons (TRzCheckBox, TRzRadioButton).
const PropertyInfo kCheck[] = {
    {"Alignment", K::Enum, "taRightJustify", kLeftRight},
    {"AutoSize", K::Boolean, "True"},
    {"Checked", K::Boolean, "False"},
    {"Transparent", K::Boolean, "False"},
    {"WordWrap", K::Boolean, "False"},
};

// Item lists (TListBox, TCheckListBox).
const PropertyInfo kListBox[] = {
    {"BorderStyle", K::Enum, "bsSingle", kBorderStyle},
    {"Columns", K::Integer, "0"},
    {"IntegralHeight", K::Boolean, "False"},
    {"ItemHeight", K::Integer, "13"},
    {"Items", K::Strings, "", {}, "Items.Strings"},
    {"MultiSelect", K::Boolean, "False"},
    {"Sorted", K::Boolean, "False"},
};

// Position controls (TTrackBar, TProgressBar, TUpDown); the defaults differ per class.
const PropertyInfo kRange[] = {
    {"Max", K::Integer, "100"},
    {"Min", K::Integer, "0"},
    {"Position", K::Integer, "0"},
};

// Text labels (TLabel, TStaticText).
const PropertyInfo kLabel[] = {
    {"Alignment", K::Enum, "taLeftJustify", kAlignment},
    {"AutoSize", K::Boolean, "True"},
    {"FocusControl", K::Component, ""},
    {"ShowAccelChar", K::Boolean, "True"},
    {"Transparent", K::Boolean, "False"},
};

// ---- Class tables -------------------------------------------------------------------------

struct ClassLayout {
  const char* name;
  // Views of the arrays above, no copies. Their order here becomes the order of the properties in
  // the finished ClassInfo.
  std::vector<std::span<const PropertyInfo>> groups;
  std::vector<PropertyInfo> own;  // added, or replacing a group's entry of the same name
  // For the registered classes this is true exactly where the win group is listed. The pool form
  // is windowed too, but has no TabOrder or TabStop entry.
  bool windowed;
};

// Replaces the default of an entry taken from a group.
struct DefaultOverride {
  // Matched without regard to case; a name that no property of the class bears changes nothing.
  const char* name;
  const char* default_text;
};

// Merges in three steps, later ones winning: the groups in order, then the class's own entries,
// then the changed defaults. The entries are copied into the ClassInfo, so a change for one class
// leaves the shared arrays and the other classes as they were.
ClassInfo Build(const ClassLayout& layout, std::initializer_list<DefaultOverride> defaults) {
  ClassInfo info;
  info.name = layout.name;
  info.windowed = layout.windowed;
  auto put = [&info](const PropertyInfo& p) {
    // An entry with a known name replaces the earlier one whole, including its kind and identifier
    // list, but stays at the earlier one's place. Names therefore occur once per class, which lets
    // Find stop at its first match.
    for (auto& existing : info.properties)
      if (SameTextIgnoringCase(existing.name, p.name)) {
        existing = p;
        return;
      }
    info.properties.push_back(p);
  };
  for (auto group : layout.groups)
    for (const auto& p : group) put(p);
  for (const auto& p : layout.own) put(p);
  // Must come after both kinds of entry have been put in, since it changes only what is already
  // there. The track bar shows the effect: the range group brings Max with default 100, and the
  // override makes it 10, while the progress bar keeps 100.
  for (const auto& d : defaults)
    for (auto& existing : info.properties)
      if (SameTextIgnoringCase(existing.name, d.name)) existing.default_text = d.default_text;
  return info;
}

std::vector<ClassInfo> BuildRegistered() {
  // Spans give the arrays one common type whatever their length, so that they can stand together
  // in the group lists below.
  const std::span<const PropertyInfo> control = kControl, font = kFont, color = kColor, win = kWinControl,
                                      caption = kCaption, text = kText, edit = kEdit, memo = kMemo,
                                      button = kButton, glyph = kGlyphButton, check = kCheck,
                                      list = kListBox, range = kRange, label = kLabel;
  std::vector<ClassInfo> c;
  // Each entry below gives the class name, its groups, its own properties, whether it is windowed,
  // and last the changed defaults. Width and Height are overridden for each class because the
  // control group has 0 for both. Layout and WordWrap stand here and not in the label group, as
  // that group also serves TStaticText.
  c.push_back(Build({"TLabel", {control, font, color, caption, label},
                     {{"Layout", K::Enum, "tlTop", kTextLayout}, {"WordWrap", K::Boolean, "False"}}, false},
                    {{"Width", "65"}, {"Height", "17"}}));
  // Color and ParentColor are changed as a pair. The colour group starts from clBtnFace and
  // follows the parent; here the default is the window colour, and the parent is not followed. The
  // other classes with a clWindow default repeat the pair.
  c.push_back(Build({"TEdit", {control, font, color, win, text, edit}, {}, true},
                    {{"Width", "121"}, {"Height", "21"}, {"Color", "clWindow"}, {"ParentColor", "False"}}));
  c.push_back(Build({"TMemo", {control, font, color, win, memo}, {}, true},
                    {{"Width", "185"}, {"Height", "89"}, {"Color", "clWindow"}, {"ParentColor", "False"}}));
  // Without the colour group there is no Color entry at all: Find returns nullptr for Color and
  // ParentColor on this class. TBitBtn is the same.
  c.push_back(Build({"TButton", {control, font, win, caption, button}, {}, true}, {{"Width", "75"}, {"Height", "25"}}));
  c.push_back(Build({"TRzCheckBox", {control, font, color, win, caption, check}, {}, true},
                    {{"Width", "97"}, {"Height", "17"}}));
  c.push_back(Build({"TRzRadioButton", {control, font, color, win, caption, check}, {}, true},
                    {{"Width", "113"}, {"Height", "17"}}));
  c.push_back(Build({"TListBox", {control, font, color, win, list}, {}, true},
                    {{"Width", "121"}, {"Height", "97"}, {"Color", "clWindow"}, {"ParentColor", "False"}}));
  // Takes neither the edit nor the list group: they would bring in entries such as PasswordChar or
  // Columns. The properties it has in common with them, among them CharCase, Items and Sorted, are
  // written out again, so a change to those groups does not reach this class.
  c.push_back(Build({"TComboBox",
                     {control, font, color, win, text},
                     {{"CharCase", K::Enum, "ecNormal", kCharCase},
                      {"DropDownCount", K::Integer, "8"},
                      {"ItemHeight", K::Integer, "13"},
                      {"ItemIndex", K::Integer, "-1"},
                      {"Items", K::Strings, "", {}, "Items.Strings"},
                      {"MaxLength", K::Integer, "0"},
                      {"Sorted", K::Boolean, "False"},
                      {"Style", K::Enum, "csDropDown", kComboStyle}},
                     true},
                    {{"Width", "145"}, {"Height", "21"}, {"Color", "clWindow"}, {"ParentColor", "False"}}));
  // The win group has TabStop at True; containers such as this one and TPanel turn the default to
  // False.
  c.push_back(Build({"TGroupBox", {control, font, color, win, caption}, {}, true},
                    {{"Width", "185"}, {"Height", "105"}, {"TabStop", "False"}}));
  // ParentColor alone is changed here. Color keeps the group's clBtnFace, unlike the edits and
  // lists, where both differ.
  c.push_back(Build({"TPanel",
                     {control, font, color, win, caption},
                     {{"Alignment", K::Enum, "taCenter", kAlignment},
                      {"AutoSize", K::Boolean, "False"},
                      {"BevelInner", K::Enum, "bvNone", kBevelCut},
                      {"BevelOuter", K::Enum, "bvRaised", kBevelCut},
                      {"BevelWidth", K::Integer, "1"},
                      {"BorderStyle", K::Enum, "bsNone", kBorderStyle},
                      {"BorderWidth", K::Integer, "0"}},
                     true},
                    {{"Width", "185"}, {"Height", "41"}, {"ParentColor", "False"}, {"TabStop", "False"}}));
  c.push_back(Build({"TBitBtn", {control, font, win, caption, button, glyph}, {{"Kind", K::Enum, "bkCustom", kBitBtnKind}}, true},
                    {{"Width", "75"}, {"Height", "25"}}));
  // Has no win group and is not windowed, so there is no TabOrder or TabStop. It shares the glyph
  // group with TBitBtn but not the button group, and so lacks ModalResult, Default and Cancel.
  c.push_back(Build({"TSpeedButton",
                     {control, font, caption, glyph},
                     {{"AllowAllUp", K::Boolean, "False"},
                      {"Down", K::Boolean, "False"},
                      {"Flat", K::Boolean, "False"},
                      {"GroupIndex", K::Integer, "0"},
                      {"Transparent", K::Boolean, "True"}},
                     false},
                    {{"Width", "23"}, {"Height", "22"}}));
  c.push_back(Build({"TMaskEdit", {control, font, color, win, text, edit}, {{"EditMask", K::String, ""}}, true},
                    {{"Width", "121"}, {"Height", "21"}, {"Color", "clWindow"}, {"ParentColor", "False"}}));
  c.push_back(Build({"TImage",
                     {control},
                     {{"AutoSize", K::Boolean, "False"},
                      {"Center", K::Boolean, "False"},
                      {"IncrementalDisplay", K::Boolean, "False"},
                      {"Proportional", K::Boolean, "False"},
                      {"Stretch", K::Boolean, "False"},
                      {"Transparent", K::Boolean, "False"}},
                     false},
                    {{"Width", "105"}, {"Height", "105"}}));
  // Dotted names such as Brush.Color are flat entries: the whole text with its dot is the key, and
  // no separate Brush or Pen entry exists.
  c.push_back(Build({"TShape",
                     {control},
                     {{"Brush.Color", K::Color, "clWhite"},
                      {"Brush.Style", K::Enum, "bsSolid", kBrushStyle},
                      {"Pen.Color", K::Color, "clBlack"},
                      {"Pen.Style", K::Enum, "psSolid", kPenStyle},
                      {"Pen.Width", K::Integer, "1"},
                      {"Shape", K::Enum, "stRectangle", kShapeType}},
                     false},
                    {{"Width", "65"}, {"Height", "65"}}));
  // TShape has a property named Shape as well, with another identifier list. Each class carries
  // its own entry, so stCircle is refused here and bsFrame there.
  c.push_back(Build({"TBevel",
                     {control},
                     {{"Shape", K::Enum, "bsBox", kBevelShape}, {"Style", K::Enum, "bsLowered", kBevelStyle}},
                     false},
                    {{"Width", "50"}, {"Height", "50"}}));
  // Transparent comes from the label group with False and is turned to True for this class; TLabel
  // keeps False.
  c.push_back(Build({"TStaticText", {control, font, color, win, caption, label},
                     {{"BorderStyle", K::Enum, "sbsNone", kStaticBorderStyle}}, true},
                    {{"Width", "65"}, {"Height", "17"}, {"TabStop", "False"}, {"Transparent", "True"}}));
  c.push_back(Build({"TRichEdit", {control, font, color, win, memo}, {{"PlainText", K::Boolean, "False"}}, true},
                    {{"Width", "185"}, {"Height", "89"}, {"Color", "clWindow"}, {"ParentColor", "False"}}));
  c.push_back(Build({"TTrackBar",
                     {control, win, range},
                     {{"Frequency", K::Integer, "1"},
                      {"LineSize", K::Integer, "1"},
                      {"Orientation", K::Enum, "trHorizontal", kTrackBarOrientation},
                      {"PageSize", K::Integer, "2"},
                      {"SelEnd", K::Integer, "0"},
                      {"SelStart", K::Integer, "0"},
                      {"TickMarks", K::Enum, "tmBottomRight", kTickMark},
                      {"TickStyle", K::Enum, "tsAuto", kTickStyle}},
                     true},
                    {{"Width", "150"}, {"Height", "45"}, {"Max", "10"}}));
  c.push_back(Build({"TProgressBar",
                     {control, win, range},
                     {{"Orientation", K::Enum, "pbHorizontal", kProgressBarOrientation},
                      {"Smooth", K::Boolean, "False"},
                      {"Step", K::Integer, "10"}},
                     true},
                    {{"Width", "150"}, {"Height", "16"}, {"TabStop", "False"}}));
  // The Orientation default is vertical, where the track bar and progress bar start horizontal.
  // The three use different identifier lists, so a value can't be carried over from one to another
  // unchanged.
  c.push_back(Build({"TUpDown",
                     {control, win, range},
                     {{"AlignButton", K::Enum, "udRight", kUpDownAlignButton},
                      {"ArrowKeys", K::Boolean, "True"},
                      {"Associate", K::Component, ""},
                      {"Increment", K::Integer, "1"},
                      {"Orientation", K::Enum, "udVertical", kUpDownOrientation},
                      {"Thousands", K::Boolean, "True"},
                      {"Wrap", K::Boolean, "False"}},
                     true},
                    {{"Width", "17"}, {"Height", "25"}}));
  c.push_back(Build({"TAnimate",
                     {control, color, win},
                     {{"Active", K::Boolean, "False"},
                      {"AutoSize", K::Boolean, "True"},
                      {"Center", K::Boolean, "True"},
                      {"CommonAVI", K::Enum, "aviNone", kCommonAvi},
                      {"FileName", K::String, ""},
                      {"Repetitions", K::Integer, "0"},
                      {"StartFrame", K::Integer, "1"},
                      {"StopFrame", K::Integer, "0"},
                      {"Transparent", K::Boolean, "True"}},
                     true},
                    {{"Width", "100"}, {"Height", "80"}, {"TabStop", "False"}}));
  // Flat defaults to True here and to False in TSpeedButton; both are own entries and independent
  // of each other.
  c.push_back(Build({"TCheckListBox", {control, font, color, win, list},
                     {{"AllowGrayed", K::Boolean, "False"}, {"Flat", K::Boolean, "True"}}, true},
                    {{"Width", "121"}, {"Height", "97"}, {"Color", "clWindow"}, {"ParentColor", "False"}}));
  c.push_back(Build({"TTreeView",
                     {control, font, color, win},
                     {{"AutoExpand", K::Boolean, "False"},
                      {"BorderStyle", K::Enum, "bsSingle", kBorderStyle},
                      {"HideSelection", K::Boolean, "True"},
                      {"Indent", K::Integer, "19"},
                      {"ReadOnly", K::Boolean, "False"},
                      {"RowSelect", K::Boolean, "False"},
                      {"ShowButtons", K::Boolean, "True"},
                      {"ShowLines", K::Boolean, "True"},
                      {"ShowRoot", K::Boolean, "True"},
                      {"SortType", K::Enum, "stNone", kSortType}},
                     true},
                    {{"Width", "121"}, {"Height", "97"}, {"Color", "clWindow"}, {"ParentColor", "False"}}));
  // Takes no font or colour group, so the generic control and window entries are all it offers.
  // The lower-case h needs no special care, since FindClassInfo ignores case.
  c.push_back(Build({"ThtmlLite", {control, win}, {}, true}, {{"Width", "150"}, {"Height", "150"}}));
  // Does not take the list group, which would add Columns, Items and Sorted. IntegralHeight,
  // ItemHeight and MultiSelect are therefore repeated as own entries.
  c.push_back(Build({"TFileListBox",
                     {control, font, color, win},
                     {{"FileEdit", K::Component, ""},
                      {"FileType", K::Set, "[ftNormal]", kFileType},
                      {"IntegralHeight", K::Boolean, "False"},
                      {"ItemHeight", K::Integer, "13"},
                      {"Mask", K::String, "*.*"},
                      {"MultiSelect", K::Boolean, "False"},
                      {"ShowGlyphs", K::Boolean, "False"}},
                     true},
                    {{"Width", "145"}, {"Height", "97"}, {"Color", "clWindow"}, {"ParentColor", "False"}}));
  c.push_back(Build({"TDirectoryListBox",
                     {control, font, color, win},
                     {{"DirLabel", K::Component, ""},
                      {"FileList", K::Component, ""},
                      {"IntegralHeight", K::Boolean, "False"},
                      {"ItemHeight", K::Integer, "16"}},
                     true},
                    {{"Width", "145"}, {"Height", "97"}, {"Color", "clWindow"}, {"ParentColor", "False"}}));
  c.push_back(Build({"TDriveComboBox",
                     {control, font, color, win},
                     {{"DirList", K::Component, ""}, {"TextCase", K::Enum, "tcLowerCase", kTextCase}},
                     true},
                    {{"Width", "145"}, {"Height", "19"}, {"Color", "clWindow"}, {"ParentColor", "False"}}));
  c.push_back(Build({"TFilterComboBox",
                     {control, font, color, win},
                     {{"FileList", K::Component, ""}, {"Filter", K::String, "All files (*.*)|*.*"}},
                     true},
                    {{"Width", "145"}, {"Height", "21"}, {"Color", "clWindow"}, {"ParentColor", "False"}}));
  // The three classes have the same properties and differ in size alone: the combo is 145 by 21,
  // the others 121 by 97. The comparison goes through string_view to compare characters; comparing
  // the two pointers would test addresses, which need not agree for equal literals.
  for (const char* shell : {"TPTShellTree", "TPTShellList", "TPTShellCombo"})
    c.push_back(Build({shell, {control, font, color, win}, {}, true},
                      {{"Width", shell == std::string_view("TPTShellCombo") ? "145" : "121"},
                       {"Height", shell == std::string_view("TPTShellCombo") ? "21" : "97"},
                       {"Color", "clWindow"},
                       {"ParentColor", "False"}}));
  c.push_back(Build({"TFlashFrame",
                     {control, font, color, win, caption},
                     {{"AutoSize", K::Boolean, "False"},
                      {"AutoRegisterFlash", K::Boolean, "True"},
                      {"AutoScale", K::Boolean, "True"},
                      {"Loop", K::Boolean, "False"}},
                     true},
                    {{"Width", "320"}, {"Height", "240"}, {"TabStop", "False"}}));
  return c;
}

// The form lists its properties in full and uses none of the control groups, which would bring in
// Align, Anchors and TabOrder. Outer and client size are separate entries, 468 by 206 and 462 by
// 181, and nothing here derives one from the other: whoever changes one pair has to think of the
// other.
ClassInfo BuildPoolForm() {
  // The form: no parent to follow, so its font and colour stand on their own.
  static const PropertyInfo kForm[] = {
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
  // No overrides are needed, since kForm already holds the form's own defaults.
  return Build({"TPoolTemplate", {kForm}, {}, true}, {});
}

// ---- Named values ------------------------------------------------------------------------

struct NamedValue {
  // Points to a string literal, so a name returned by NameOf stays valid for the whole run.
  const char* name;
  int32_t value;
};

// The top bit marks a system colour, with the colour's index in the low bits. As int32_t such
// values are negative: clWindow, index 5, is -2147483643. The cast is needed because 0x80000000 is
// too large for a positive int32_t.
constexpr int32_t kSys = static_cast<int32_t>(0x80000000u);
// Plain colours have red in the lowest byte and blue in the third, so clRed is 0x0000FF and clBlue
// 0xFF0000, the reverse of the usual web order. System index 25 has no entry, and such a value is
// written as $80000019. No number occurs twice, which keeps the way from number to name
// unambiguous.
const NamedValue kColors[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x000080},  {"clGreen", 0x008000},    {"clOlive", 0x008080},
    {"clNavy", 0x800000},   {"clPurple", 0x800080},  {"clTeal", 0x808000},     {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},     {"clLime", 0x00FF00},     {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},     {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
    {"clScrollBar", kSys | 0},  {"clBackground", kSys | 1}, {"clActiveCaption", kSys | 2},
    {"clInactiveCaption", kSys | 3}, {"clMenu", kSys | 4}, {"clWindow", kSys | 5},
    {"clWindowFrame", kSys | 6}, {"clMenuText", kSys | 7}, {"clWindowText", kSys | 8},
    {"clCaptionText", kSys | 9}, {"clActiveBorder", kSys | 10}, {"clInactiveBorder", kSys | 11},
    {"clAppWorkSpace", kSys | 12}, {"clHighlight", kSys | 13}, {"clHighlightText", kSys | 14},
    {"clBtnFace", kSys | 15}, {"clBtnShadow", kSys | 16}, {"clGrayText", kSys | 17},
    {"clBtnText", kSys | 18}, {"clInactiveCaptionText", kSys | 19}, {"clBtnHighlight", kSys | 20},
    {"cl3DDkShadow", kSys | 21}, {"cl3DLight", kSys | 22}, {"clInfoText", kSys | 23},
    {"clInfoBk", kSys | 24}, {"clHotLight", kSys | 26}, {"clGradientActiveCaption", kSys | 27},
    {"clGradientInactiveCaption", kSys | 28}, {"clMenuHighlight", kSys | 29}, {"clMenuBar", kSys | 30},
    {"clNone", 0x1FFFFFFF}, {"clDefault", 0x20000000},
};

// The numbers have gaps; one without an entry, such as 200, is written in decimal and accepted in
// that form as long as it lies within 0 to 255.
const NamedValue kCharsets[] = {
    {"ANSI_CHARSET", 0},        {"DEFAULT_CHARSET", 1},     {"SYMBOL_CHARSET", 2},    {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128},  {"HANGEUL_CHARSET", 129},   {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},   {"TURKISH_CHARSET", 162}, {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},    {"ARABIC_CHARSET", 178},    {"BALTIC_CHARSET", 186},  {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222},      {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
};

// The built-in cursors count downwards from 0. There is no entry for -5, which therefore appears
// as a plain number.
const NamedValue kCursors[] = {
    {"crDefault", 0},     {"crNone", -1},      {"crArrow", -2},     {"crCross", -3},      {"crIBeam", -4},
    {"crSizeNESW", -6},   {"crSizeNS", -7},    {"crSizeNWSE", -8},  {"crSizeWE", -9},     {"crUpArrow", -10},
    {"crHourGlass", -11}, {"crDrag", -12},     {"crNoDrop", -13},   {"crHSplit", -14},    {"crVSplit", -15},
    {"crMultiDrag", -16}, {"crSQLWait", -17},  {"crNo", -18},       {"crAppStart", -19},  {"crHelp", -20},
    {"crHandPoint", -21}, {"crSizeAll", -22},
};

// Returns the first name with this number, so if a synonym is ever added, the one placed earlier
// is the one written. A null result means the number is unnamed and is no error: the callers then
// fall back to the number.
template <size_t N>
const char* NameOf(const NamedValue (&table)[N], int32_t value) {
  for (const auto& n : table)
    if (n.value == value) return n.name;
  return nullptr;
}

// The reverse lookup, ignoring case. Callers use the name in the entry they get back, not the text
// they passed in, and that is how clred turns into clRed.
template <size_t N>
const NamedValue* Named(const NamedValue (&table)[N], std::string_view name) {
  for (const auto& n : table)
    if (SameTextIgnoringCase(n.name, name)) return &n;
  return nullptr;
}

// Strips spaces only; tabs and line breaks stay and make the later lookup fail. The result is a
// view into the argument, so it must not outlive that text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Accepts ASCII letters, digits and underscores, with no digit at the start. The ranges are
// written out, so the result does not depend on the locale. Label1 passes; 1Label, Font.Name and
// the empty text do not.
bool IsIdentifier(std::string_view s) {
  if (s.empty()) return false;
  auto start = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!start(s[0])) return false;
  for (char c : s)
    if (!start(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// The integer types differ in stored width but share one field. Other types give nullopt, so the
// callers need no type test of their own.
std::optional<int64_t> IntegerOf(const FormValue& v) {
  switch (v.type) {
    case ValueType::Int8:
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Int64:
      return v.integer;
    default:
      return std::nullopt;
  }
}

// Position of a name in its list, or -1. Callers must test for the negative result before
// converting it to size_t, where it would turn into a huge index.
int IdentIndex(std::span<const char* const> idents, std::string_view name) {
  for (size_t i = 0; i < idents.size(); ++i)
    if (SameTextIgnoringCase(idents[i], name)) return static_cast<int>(i);
  return -1;
}

// A named value (colour, character set, cursor) from its stored form.
template <size_t N>
std::optional<std::string> NamedToText(const NamedValue (&table)[N], const FormValue& value, bool hex,
                                        std::string& error, const char* what) {
  // Identifier and number both end up as a number here and are then looked up again by value. A
  // stored 255 and a stored clred thus give the same text, clRed.
  int32_t n;
  if (value.type == ValueType::Ident) {
    const NamedValue* named = Named(table, value.text);
    if (!named) {
      error = "'" + value.text + "' is not a " + what + " identifier";
      return std::nullopt;
    }
    n = named->value;
  } else if (auto i = IntegerOf(value); i && *i >= INT32_MIN && *i <= INT32_MAX) {
    // The range test before this keeps a 64-bit value from being cut down to some other number;
    // outside 32 bits it is refused as not being of the wanted kind.
    n = static_cast<int32_t>(*i);
  } else {
    error = std::string("the stored value is not a ") + what;
    return std::nullopt;
  }
  if (const char* name = NameOf(table, n)) return std::string(name);
  // Used for colours, where eight hex digits show the byte parts: 0x123456 becomes $00123456. The
  // cast to unsigned keeps system colours free of a minus sign. Character sets and cursors take
  // the decimal way below.
  if (hex) {
    // Ample room: the text needs the dollar sign, eight digits and the closing zero, 10 bytes in
    // all.
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<uint32_t>(n));
    return std::string(buf);
  }
  return std::to_string(n);
}

// The way back from text: a known name, or a number from lo to hi inclusive. A number that has a
// name is stored as that identifier, others as integers, so 255 typed for a colour is stored as
// clRed. The message quotes the text as typed, spaces included.
template <size_t N>
std::optional<FormValue> NamedFromText(const NamedValue (&table)[N], std::string_view text, int32_t lo, int32_t hi,
                                       std::string& error, const char* what) {
  const std::string_view t = Trim(text);
  if (const NamedValue* named = Named(table, t)) return IdentValue(named->name);
  auto n = TryTextToInt(t);
  // The order matters: n may be read only once it is known to hold a value.
  if (!n || *n < lo || *n > hi) {
    error = "'" + std::string(text) + "' is not a " + what;
    return std::nullopt;
  }
  if (const char* name = NameOf(table, *n)) return IdentValue(name);
  return IntValue(*n);
}

}  // namespace

// The pointer leads into this object's own vector: it is valid as long as the ClassInfo lives and
// its properties are not changed. A linear search is enough for a few dozen entries.
const PropertyInfo* ClassInfo::Find(std::string_view property) const {
  for (const auto& p : properties)
    if (SameTextIgnoringCase(p.name, property)) return &p;
  return nullptr;
}

// Built at the first call; the language makes sure this happens once even if several threads
// arrive together. The list is const from then on, so references and pointers into it hold until
// the program ends. The pool form is not among these classes.
const std::vector<ClassInfo>& RegisteredClasses() {
  static const std::vector<ClassInfo> classes = BuildRegistered();
  return classes;
}

// Kept apart from the registered classes, so code that walks RegisteredClasses does not come
// across the form. Those who want either kind by name use FindClassInfo.
const ClassInfo& PoolFormClass() {
  static const ClassInfo form = BuildPoolForm();
  return form;
}

// Looks at the form first and then at the registered classes, ignoring case; nullptr means the
// class is unknown here, and callers must expect it.
const ClassInfo* FindClassInfo(std::string_view class_name) {
  if (SameTextIgnoringCase(class_name, PoolFormClass().name)) return &PoolFormClass();
  for (const auto& c : RegisteredClasses())
    if (SameTextIgnoringCase(c.name, class_name)) return &c;
  return nullptr;
}

std::string ColorToText(int32_t color) {
  std::string error;
  // The result is dereferenced without a test. This relies on IntValue giving one of the integer
  // types: any 32-bit number then has a text, by name or in hex, and NamedToText has no way to
  // fail.
  return *NamedToText(kColors, IntValue(color), true, error, "colour");
}

// Unlike the Color branch of TextToStoredValue, this gives the bare number and no message: clNavy
// with spaces around it yields 0x800000. An unknown name is tried as a number and ends as nullopt
// if it isn't one.
std::optional<int32_t> TextToColor(std::string_view text) {
  const std::string_view t = Trim(text);
  if (const NamedValue* named = Named(kColors, t)) return named->value;
  return TryTextToInt(t);
}

// Brings the string types to one byte per character. nullopt means the value is no string at all;
// characters that don't fit are replaced by a question mark and don't count as failure. The
// conversion can therefore lose text, and the original can't be rebuilt from the result.
std::optional<std::string> StringValueText(const FormValue& value) {
  switch (value.type) {
    case ValueType::String:
    case ValueType::LString:
      return value.text;
    case ValueType::WString: {
      std::string out;
      // Works on 16-bit units, so a character stored as a surrogate pair gives two question marks;
      // the UTF-8 branch below gives one for the same character.
      for (char16_t u : value.wide) out += u <= 0xFF ? static_cast<char>(u) : '?';
      return out;
    }
    case ValueType::Utf8String: {
      std::string out;
      const std::string& s = value.text;
      // The step is missing from the loop head because it varies: the length of a valid sequence,
      // or one byte after a bad one.
      for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The top bits of the first byte give the sequence length; 0 marks a byte that can't start
        // one. For C3 A9 the length is 2, the first byte leaves 3, and the second makes it 3 × 64
        // + 41 = 233, which fits in one byte.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        // Tested before the loop reads on, so that a sequence cut off at the end of the text is
        // never read past its last byte.
        bool ok = len != 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
          const auto cb = static_cast<unsigned char>(s[i + k]);
          ok = (cb & 0xC0) == 0x80;
          cp = (cp << 6) | (cb & 0x3F);
        }
        // A bad sequence costs one question mark and one byte, and decoding starts afresh at the
        // next byte. A lone E2 82 at the end gives two marks; good text behind a bad byte is not
        // lost.
        if (!ok) {
          out += '?';
          ++i;
          continue;
        }
        out += cp <= 0xFF ? static_cast<char>(cp) : '?';
        i += len;
      }
      return out;
    }
    default:
      return std::nullopt;
  }
}

// The kind decides which stored types are acceptable; a type that doesn't suit gives nullopt and a
// message. Defaults play no part: the caller passes a value that is actually stored. Where names
// are involved the result has the spelling and order of the tables, not of the stored value.
std::optional<std::string> StoredValueToText(const PropertyInfo& property, const FormValue& value,
                                             std::string& error) {
  switch (property.kind) {
    case K::Integer:
    case K::TabOrder:
    case K::FontSize:
      if (auto n = IntegerOf(value)) return std::to_string(*n);
      error = "the stored value is not an integer";
      return std::nullopt;
    case K::Boolean:
      // The truth value is carried by the type itself. An integer 0 or 1 is refused, not taken as
      // False or True.
      if (value.type == ValueType::True) return std::string("True");
      if (value.type == ValueType::False) return std::string("False");
      error = "the stored value is not True or False";
      return std::nullopt;
    case K::Enum:
      if (value.type == ValueType::Ident) {
        const int i = IdentIndex(property.idents, value.text);
        // Returns the list's entry and not the stored text, so differences in case disappear.
        if (i >= 0) return std::string(property.idents[static_cast<size_t>(i)]);
      }
      error = "the stored value is not one of the property's identifiers";
      return std::nullopt;
    case K::Set: {
      if (value.type != ValueType::Set) {
        error = "the stored value is not a set";
        return std::nullopt;
      }
      // One flag per possible member. Repeated members collapse and the stored order is forgotten:
      // akTop, akLeft, akTop gives [akLeft,akTop], and a set without members gives [].
      std::vector<bool> in(property.idents.size());
      for (const auto& m : value.members) {
        const int i = IdentIndex(property.idents, m);
        // One unknown member fails the whole set; leaving it out would change the value unnoticed.
        if (i < 0) {
          error = "'" + m + "' is not a member of the property's set";
          return std::nullopt;
        }
        in[static_cast<size_t>(i)] = true;
      }
      std::string out = "[";
      // More than one character in out means a member already follows the bracket, so a comma is
      // due.
      for (size_t i = 0; i < in.size(); ++i)
        if (in[i]) out += (out.size() > 1 ? "," : "") + std::string(property.idents[i]);
      return out + "]";
    }
    case K::Color:
      return NamedToText(kColors, value, true, error, "colour");
    case K::Charset:
      return NamedToText(kCharsets, value, false, error, "character set");
    case K::Cursor:
      return NamedToText(kCursors, value, false, error, "cursor");
    case K::String:
    // A stored name is shown as it is, even if it is no valid identifier; that rule is applied in
    // TextToStoredValue.
    case K::Name:
      if (auto s = StringValueText(value)) return s;
      error = "the stored value is not a string";
      return std::nullopt;
    case K::Char: {
      auto s = StringValueText(value);
      // Two stored forms are accepted: a string of exactly one character, or an integer from 0 to
      // 255. An empty or longer string leaves ch unset. The second test can't disturb the first,
      // because IntegerOf gives nothing for strings.
      std::optional<unsigned char> ch;
      if (s && s->size() == 1) ch = static_cast<unsigned char>((*s)[0]);
      if (auto n = IntegerOf(value); n && *n >= 0 && *n <= 255) ch = static_cast<unsigned char>(*n);
      if (!ch) {
        error = "the stored value is not a character";
        return std::nullopt;
      }
      // Codes 33 to 127 appear as the character itself, the rest as # and the decimal code: 65
      // gives A, 32 gives #32, 13 gives #13. A space would otherwise be hard to see.
      if (*ch >= 33 && *ch <= 127) return std::string(1, static_cast<char>(*ch));
      return "#" + std::to_string(*ch);
    }
    case K::Strings: {
      if (value.type != ValueType::List) {
        error = "the stored value is not a list of strings";
        return std::nullopt;
      }
      std::string out;
      for (const auto& item : value.list) {
        auto s = StringValueText(item);
        if (!s) {
          error = "the stored list holds a value that is not a string";
          return std::nullopt;
        }
        // The last line gets its line break too. That keeps an empty list, which gives an empty
        // text, apart from a list holding one empty string, which gives a single line break.
        out += *s + "\r\n";
      }
      return out;
    }
    case K::Component:
      // The name is passed on as stored; whether such a component exists is not looked up. Nil
      // becomes the empty text.
      if (value.type == ValueType::Ident) return value.text;
      if (value.type == ValueType::Nil) return std::string();
      error = "the stored value is not a component reference";
      return std::nullopt;
  }
  // Reached when the kind matches no case. With no default label in the switch, compilers can warn
  // about a kind that was added but not handled.
  error = "unknown property kind";
  return std::nullopt;
}

// The counterpart of StoredValueToText, meant for typed text and so more lenient on input: spaces
// around numbers, names and sets are ignored, and case does not matter for identifiers. Plain
// strings, component names and single characters are taken literally. Success can also mean a
// default-constructed FormValue, which stands for a value not to be stored, so callers must handle
// that result as well.
std::optional<FormValue> TextToStoredValue(const PropertyInfo& property, std::string_view text,
                                           std::string& error) {
  // Sets the message and yields the failure in one expression, so that a case can leave with a
  // single return. The text is quoted untrimmed, as the user gave it.
  auto bad = [&](const char* what) -> std::optional<FormValue> {
    error = "'" + std::string(text) + "' is not " + what;
    return std::nullopt;
  };
  switch (property.kind) {
    case K::Integer:
    case K::TabOrder:
    case K::FontSize:
      if (auto n = TryTextToInt(Trim(text))) return IntValue(*n);
      return bad("an integer");
    case K::Boolean: {
      const std::string_view t = Trim(text);
      if (SameTextIgnoringCase(t, "True")) return BoolValue(true);
      if (SameTextIgnoringCase(t, "False")) return BoolValue(false);
      return bad("True or False");
    }
    case K::Enum: {
      const int i = IdentIndex(property.idents, Trim(text));
      if (i < 0) return bad("one of the property's identifiers");
      return IdentValue(property.idents[static_cast<size_t>(i)]);
    }
    case K::Set: {
      std::string_view t = Trim(text);
      // The length test must come first: front and back are undefined on an empty text, and size -
      // 2 below would wrap around for anything shorter than two.
      if (t.size() < 2 || t.front() != '[' || t.back() != ']') return bad("a set such as [a,b]");
      t = Trim(t.substr(1, t.size() - 2));
      std::vector<bool> in(property.idents.size());
      while (!t.empty()) {
        const size_t comma = t.find(',');
        // Without a comma left, substr takes the rest of the text as the last member. An empty
        // member, as in [akLeft,,akTop], matches no identifier and is refused by the test below.
        const std::string_view member = Trim(t.substr(0, comma));
        const int i = IdentIndex(property.idents, member);
        if (i < 0) return bad("a set of the property's identifiers");
        in[static_cast<size_t>(i)] = true;
        if (comma == std::string_view::npos) break;
        t = t.substr(comma + 1);
        // Catches a trailing comma. For [akLeft,] the rest is now empty, and without this test the
        // loop would simply end and accept the text.
        if (Trim(t).empty()) return bad("a set such as [a,b]");
      }
      FormValue v;
      v.type = ValueType::Set;
      // Collecting from the flags stores members once and in list order, however they were typed.
      // For [] the value is still a set, just without members.
      for (size_t i = 0; i < in.size(); ++i)
        if (in[i]) v.members.emplace_back(property.idents[i]);
      return v;
    }
    case K::Color:
      // The full 32-bit range is needed, since system colours are negative as int32_t.
      return NamedFromText(kColors, text, INT32_MIN, INT32_MAX, error, "colour");
    case K::Charset:
      // A character set is limited to one byte, and a cursor below to a signed 16-bit number.
      return NamedFromText(kCharsets, text, 0, 255, error, "character set");
    case K::Cursor:
      return NamedFromText(kCursors, text, -32768, 32767, error, "cursor");
    case K::String:
      // Not trimmed: leading and trailing spaces belong to the string.
      return StrValue(text);
    case K::Name:
      // Not trimmed either, so a name with a space before it is refused, whereas a component
      // reference below may have spaces around it.
      if (!IsIdentifier(text)) return bad("a component name");
      return StrValue(text);
    case K::Char: {
      // Comes before the # form, so a single # or a single digit means that very character.
      if (text.size() == 1) return StrValue(text);
      if (text.size() > 1 && text[0] == '#') {
        auto n = TryTextToInt(text.substr(1));
        // Asking for a digit right after the # keeps out forms such as #+5 or #$41, whatever
        // TryTextToInt makes of them. #65 gives A; #0 gives a string of length one holding a zero
        // byte, not an empty one.
        if (n && *n >= 0 && *n <= 255 && text[1] >= '0' && text[1] <= '9')
          return StrValue(std::string(1, static_cast<char>(*n)));
      }
      return bad("a character (one character or #n)");
    }
    case K::Strings: {
      FormValue v;
      const auto lines = SplitLines(text);
      if (lines.empty()) return v;  // Null: an empty list is not stored
      v.type = ValueType::List;
      for (const auto& line : lines) v.list.push_back(StrValue(line));
      return v;
    }
    case K::Component: {
      const std::string_view t = Trim(text);
      // As with an empty list, the result is a default-constructed value and not an error: no
      // component is referred to.
      if (t.empty()) return FormValue{};
      // Checks the spelling alone; that a component of this name exists is for the caller to
      // establish.
      if (!IsIdentifier(t)) return bad("a component name");
      return IdentValue(t);
    }
  }
  error = "unknown property kind";
  return std::nullopt;
}

}  // namespace setup::dialogs
