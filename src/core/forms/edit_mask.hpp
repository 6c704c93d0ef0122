// The input mask of a masked edit (EditMask): "MASK;SAVE;BLANK". MASK holds one character
// per position: L (letter), A (letter or digit), C (any character), 0 (digit) must be
// filled; l, a, c, 9 and # (digit, + or -) may stay blank; > and < switch the following
// letters to upper or lower case and <> back to as typed; \ makes the next character a
// literal; ! only trims the blanks off the shown text and is kept as nothing; every other
// character is a literal shown as it is. SAVE is 0 when the text leaves the literals out
// (default 1); BLANK is the character shown in an empty position (default '_').
// Nothing here knows about windows: the view maps keys onto Type and Erase.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup::forms {

class EditMask {
 public:
  // Never fails: characters without a meaning are literals. An empty mask is Empty().
  explicit EditMask(std::string_view mask);

  bool Empty() const { return slots_.empty(); }
  size_t Size() const { return slots_.size(); }
  // What the edit shows: literals, typed characters and the blank character.
  std::string Display() const;
  // The text the property holds: literals only when they are saved, blank positions as
  // spaces, trailing spaces dropped.
  std::string Text() const;
  // Fills the positions from a property text (with or without literals, as saved).
  void SetText(std::string_view text);
  // Types a character at `pos` (the first editable position from there): the new caret
  // position, or nullopt when the character does not fit that position.
  std::optional<size_t> Type(size_t pos, char c);
  // Blanks the editable positions in [from, to).
  void Clear(size_t from, size_t to);
  // Backspace at `pos`: blanks the editable position before it; the new caret position.
  size_t Backspace(size_t pos);
  // The first editable position at or after `pos` (Size() when none).
  size_t NextEditable(size_t pos) const;
  // True when every required position is filled.
  bool Complete() const;

 private:
  enum class Case { AsTyped, Upper, Lower };
  struct Slot {
    char kind = 0;    // 0 for a literal, else the mask character
    char value = 0;   // the literal, or the typed character (0: blank)
    Case letter_case = Case::AsTyped;
  };
  bool Accepts(const Slot& slot, char c) const;

  std::vector<Slot> slots_;
  bool save_literals_ = true;
  char blank_ = '_';
};

}  // namespace setup::forms
