// The portable model of a dialog form: the components of a form stream in creation order, each
// with its class, its name and a bag of the properties stored for it, kept in their typed
// form. Properties read and write as text the way an object inspector shows them, through
// the published-property tables of the registered classes (published_properties.hpp).
// Nothing here knows about windows; a view keeps its own handle in FormComponent::view.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "forms/control_class.hpp"

namespace setup::forms {

// The value-type byte that precedes every value in a form stream.
enum class ValueType : uint8_t {
  Null = 0,         // ends a list, a component's properties or its children
  List = 1,         // values until Null
  Int8 = 2,
  Int16 = 3,
  Int32 = 4,
  Extended = 5,     // 80-bit floating point, kept as its ten bytes
  String = 6,       // 8-bit length
  Ident = 7,        // 8-bit length
  False = 8,
  True = 9,
  Binary = 10,      // 32-bit length
  Set = 11,         // short strings until an empty one
  LString = 12,     // 32-bit length
  Nil = 13,
  Collection = 14,  // items until Null
  Single = 15,
  Currency = 16,    // 64-bit integer, ten-thousandths
  Date = 17,        // double, days since 30 Dec 1899
  WString = 18,     // 32-bit count of UTF-16 units
  Int64 = 19,
  Utf8String = 20,  // 32-bit byte length
  Double = 21,
};
constexpr uint8_t kLastValueType = 21;

// The component prefix flags (the low bits of a 0xF0..0xF7 prefix byte).
enum FilerFlag : uint8_t {
  kFlagInherited = 1,
  kFlagChildPos = 2,
  kFlagInline = 4,
};

struct FormProperty;

struct CollectionItem {
  std::optional<int64_t> index;  // the optional "[n]" before an item
  std::vector<FormProperty> properties;
};

struct FormValue {
  ValueType type = ValueType::Null;
  int64_t integer = 0;          // Int8..Int64; Currency in ten-thousandths
  double real = 0;              // Single, Double, Date
  std::array<uint8_t, 10> extended{};  // Extended, little-endian as stored
  std::string text;             // String, LString, Ident, Utf8String (its UTF-8 bytes), Binary
  std::u16string wide;          // WString
  std::vector<std::string> members;     // Set
  std::vector<FormValue> list;          // List
  std::vector<CollectionItem> items;    // Collection

};

struct FormProperty {
  std::string name;  // as stored, dotted for nested objects ("Font.Style", "Items.Strings")
  FormValue value;
};

bool operator==(const FormValue& a, const FormValue& b);
bool operator==(const FormProperty& a, const FormProperty& b);
bool operator==(const CollectionItem& a, const CollectionItem& b);

// Constructors for the common kinds. Int picks the smallest integer type that holds n;
// Str picks String up to 255 bytes, LString beyond.
FormValue IntValue(int64_t n);
FormValue StrValue(std::string_view s);
FormValue IdentValue(std::string_view s);
FormValue BoolValue(bool b);

// A node of a tree view: its text and the index of its parent node (-1 at the top level).
// A component tree also gives each node its image indexes, its data (the component's 1-based
// position in the component table, 0 for none) and whether it shows its children.
struct TreeNode {
  std::string text;
  int parent = -1;
  int image = -1;
  int selected_image = -1;
  long data = 0;
  bool expanded = false;
};

// What a control shows or the user chose that is no published property. The dialog runtime
// and the view share it: the runtime writes it and then asks the view to bring the window in
// step; the view writes what the user changed before it raises the control's event. It is
// not part of the form file and takes no part in comparisons.
struct ControlState {
  // TListBox, TCheckListBox: the selected item, -1 for none. (A TComboBox keeps its
  // selection in its published ItemIndex and Text.)
  int item_index = -1;
  // TCheckListBox: the check mark of each item, in item order (missing ones are clear).
  std::vector<bool> item_checked;
  // TFileListBox, TDirectoryListBox, TPTShellTree, TPTShellList, TPTShellCombo: the folder
  // shown; TDriveComboBox: the drive's root, such as C:\ (letter, colon, backslash). "" for
  // whatever the control shows by itself.
  std::string folder;
  // TFileListBox: the full path of the selected file; TPTShellList: the path of the selected
  // item. "" when nothing is selected.
  std::string selected_path;
  // TTreeView: its nodes in display order, each after its parent, and the selected one.
  std::vector<TreeNode> nodes;
  int selected_node = -1;
  // TFlashFrame: the movie the runtime asked it to show ("" for none) and what its player
  // needs. Each load the runtime asks for counts once: the view makes a new player for it,
  // plays it while `movie_playing` is set, and stops and releases the player when `movie`
  // goes back to "".
  std::string movie;
  std::string player_source;     // the player control to register when it is missing
  int movie_width = -1;          // the movie's frame size in pixels, -1 when unreadable
  int movie_height = -1;
  uint32_t movie_loads = 0;
  bool movie_playing = false;
  // TTreeView: shows the feature-state images (its nodes' image indexes, data and expansion
  // are then the view's to show); with a MouseUp event, the node whose icon the mouse was
  // released on, -1 when it was released elsewhere.
  bool feature_images = false;
  int icon_node = -1;
  // TRichEdit: formatted text (RTF source) the control shows instead of its Lines; "" for none.
  std::string rich_text;
};

struct FormComponent {
  std::string class_name;         // as stored; set through SetClass
  ControlClass control_class = ControlClass::Unknown;  // class_name resolved
  std::string name;
  uint8_t flags = 0;              // FilerFlag bits
  int64_t child_pos = 0;          // meaningful when flags has kFlagChildPos
  int parent = -1;                // index of the enclosing component; -1 for the root
  int owner = -1;                 // the root, or the nearest enclosing inline component
  std::vector<FormProperty> properties;  // in stream order
  ControlState state;             // run-time state of the control (not stored in files)

  // Sets the stored class name and resolves it.
  void SetClass(std::string name);
  // The component's class is `c` or descends from it (a TBitBtn is a TButton).
  bool Is(ControlClass c) const { return IsA(control_class, c); }
  // What kind of control its class is.
  const ControlClassRecord& Record() const { return RecordOf(control_class); }
  // A stored property by name, ignoring case; nullptr when it is not stored.
  const FormValue* Stored(std::string_view property) const;
};

// What a property read or write gives back: the text, or why there is none.
struct PropertyResult {
  bool ok = false;
  std::string text;   // the property's text form when ok (reads only)
  std::string error;  // why it failed when not ok
};

class FormModel {
 public:
  // Components in creation order: the root form first, then the components it contains,
  // depth-first, each after its parent.
  std::vector<FormComponent> components;

  bool Empty() const { return components.empty(); }
  FormComponent& Root() { return components.front(); }
  const FormComponent& Root() const { return components.front(); }

  // The index of the component with this name among those the form owns (every component
  // but the root, except those inside an inline component), ignoring case; nullopt when
  // there is none.
  std::optional<size_t> FindComponent(std::string_view name) const;
  // The same over every component, the root included.
  std::optional<size_t> FindAny(std::string_view name) const;
  // Indexes of the components whose parent is `index`, in creation order.
  std::vector<size_t> Children(size_t index) const;

  // Appends a component below `parent` (or as the root when the model is empty and parent
  // is -1) after the parent's last descendant, keeping creation order depth-first. Returns
  // its index.
  size_t AddComponent(int parent, std::string class_name, std::string name);
  // The owner of a component below `parent`: the nearest enclosing inline component, else
  // the root (0); -1 for the root itself.
  int OwnerBelow(int parent) const;

  // Reads a published property of a component as text (object-inspector form). A property
  // that is not stored reads as its default. Fails when the component's class is not
  // registered, the class does not publish the property, or the stored value does not fit
  // the property's type.
  PropertyResult GetPropertyText(size_t component, std::string_view property) const;
  // Writes a published property from its text form. Fails, changing nothing, when the
  // property is unknown or the text is not a valid value for it.
  PropertyResult SetPropertyText(size_t component, std::string_view property, std::string_view text);

  // Stored-property helpers (no type checks).
  void SetStored(size_t component, std::string_view property, FormValue value);
  void RemoveStored(size_t component, std::string_view property);

};

bool operator==(const FormComponent& a, const FormComponent& b);  // view handles aside
bool operator==(const FormModel& a, const FormModel& b);

// A damaged or invalid form file or text. `offset` is the byte offset (binary) or the line
// number (text) where reading stopped.
class FormFormatError : public Error {
 public:
  FormFormatError(const std::string& message, uint64_t where) : Error(message), where_(where) {}
  uint64_t Where() const { return where_; }

 private:
  uint64_t where_;
};

// Components and lists nest at most this deep in a file or a text.
constexpr int kMaxFormNesting = 64;

// Checks that every component but the root is of one of the registered classes (the root is
// read into the pool form whatever its stored class); returns "" or the first fault.
std::string CheckRegisteredClasses(const FormModel& model);

}  // namespace setup::forms
