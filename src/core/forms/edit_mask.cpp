/*
 * Turns a mask string into one slot per shown position and moves text into and out of those slots.
 * The constructor fixes the slots; after that only the values of editable ones (kind not 0)
 * change. SetText hands accepted characters to Type, so letter case is applied in one place. Text
 * and SetText walk the slots in the same order under the same save_literals_ setting.
 */
#include "forms/edit_mask.hpp"

#include <cctype>

namespace setup::forms {

namespace {

bool IsMaskChar(char c) {
  switch (c) {
    case 'L': case 'l': case 'A': case 'a': case 'C': case 'c': case '0': case '9': case '#':
      return true;
    default:
      return false;
  }
}
bool Required(char kind) { return kind == 'L' || kind == 'A' || kind == 'C' || kind == '0'; }

}  // namespace

EditMask::EditMask(std::string_view mask) {
  // The mask proper ends at the first ';' that no '\' escapes; SAVE and BLANK follow.
  std::string_view body = mask, rest;
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == '\\') {
      // Steps over the escaped character, so the ';' of "\;" stays in the body.
      ++i;
      continue;
    }
    if (mask[i] == ';') {
      body = mask.substr(0, i);
      rest = mask.substr(i + 1);
      break;
    }
  }
  if (!rest.empty()) {
    const size_t semicolon = rest.find(';');
    const std::string_view save = rest.substr(0, semicolon);
    // For "00/00;0;*" the rest is "0;*": literals are not saved and the blank is '*'. An empty
    // SAVE counts as 1.
    save_literals_ = save != "0";
    if (semicolon != std::string_view::npos && semicolon + 1 < rest.size()) blank_ = rest[semicolon + 1];
  }
  Case letter_case = Case::AsTyped;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '!') continue;
    // Tested before the single '>' and '<', which would read the pair as lower, then upper case.
    if (c == '<' && i + 1 < body.size() && body[i + 1] == '>') {
      letter_case = Case::AsTyped;
      ++i;
      continue;
    }
    if (c == '>') {
      letter_case = Case::Upper;
      continue;
    }
    if (c == '<') {
      letter_case = Case::Lower;
      continue;
    }
    Slot slot;
    slot.letter_case = letter_case;
    // A '\' that ends the body has nothing to escape and becomes a literal itself.
    if (c == '\\' && i + 1 < body.size()) {
      slot.value = body[++i];
    } else if (IsMaskChar(c)) {
      slot.kind = c;
    } else {
      slot.value = c == '_' ? ' ' : c;
    }
    slots_.push_back(slot);
  }
}

bool EditMask::Accepts(const Slot& slot, char c) const {
  // The ctype functions need a value in the unsigned char range; a plain char may be negative.
  const auto u = static_cast<unsigned char>(c);
  switch (slot.kind) {
    case 'L': case 'l': return std::isalpha(u) != 0;
    case 'A': case 'a': return std::isalnum(u) != 0;
    case 'C': case 'c': return u >= 32;
    case '0': case '9': return std::isdigit(u) != 0;
    case '#': return std::isdigit(u) || c == '+' || c == '-';
    default: return false;
  }
}

std::string EditMask::Display() const {
  std::string shown;
  for (const Slot& s : slots_) shown += s.kind == 0 ? s.value : s.value ? s.value : blank_;
  return shown;
}

std::string EditMask::Text() const {
  std::string text;
  for (const Slot& s : slots_) {
    if (s.kind == 0) {
      if (save_literals_) text += s.value;
    } else {
      text += s.value ? s.value : ' ';
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void EditMask::SetText(std::string_view text) {
  size_t t = 0;
  for (Slot& s : slots_) {
    if (s.kind == 0) {
      if (save_literals_ && t < text.size()) ++t;  // the literal's own place in the text
      continue;
    }
    s.value = 0;
    if (t < text.size()) {
      // Uses up one text character even when it does not fit, so later ones stay aligned: "1x/34"
      // in 00/00 blanks only position 1.
      const char c = text[t++];
      if (c != ' ' && c != blank_ && Accepts(s, c)) Type(static_cast<size_t>(&s - slots_.data()), c);
    }
  }
}

size_t EditMask::NextEditable(size_t pos) const {
  while (pos < slots_.size() && slots_[pos].kind == 0) ++pos;
  return pos;
}

std::optional<size_t> EditMask::Type(size_t pos, char c) {
  pos = NextEditable(pos);
  if (pos >= slots_.size() || !Accepts(slots_[pos], c)) return std::nullopt;
  Slot& s = slots_[pos];
  const auto u = static_cast<unsigned char>(c);
  if (s.letter_case == Case::Upper) c = static_cast<char>(std::toupper(u));
  if (s.letter_case == Case::Lower) c = static_cast<char>(std::tolower(u));
  s.value = c;
  // In 00/00 a digit typed at 1 moves the caret to 3, past the literal; one typed at 4 returns 5,
  // the size.
  return NextEditable(pos + 1) < slots_.size() ? NextEditable(pos + 1) : pos + 1;
}

void EditMask::Clear(size_t from, size_t to) {
  for (size_t i = from; i < to && i < slots_.size(); ++i)
    if (slots_[i].kind != 0) slots_[i].value = 0;
}

size_t EditMask::Backspace(size_t pos) {
  if (pos > slots_.size()) pos = slots_.size();
  while (pos > 0) {
    // Literals are stepped over: from 3 in 00/00, slot 2 is passed, slot 1 blanked and 1 returned.
    --pos;
    if (slots_[pos].kind != 0) {
      slots_[pos].value = 0;
      return pos;
    }
  }
  return NextEditable(0);
}

bool EditMask::Complete() const {
  for (const Slot& s : slots_)
    if (Required(s.kind) && !s.value) return false;
  return true;
}

}  // namespace setup::forms
