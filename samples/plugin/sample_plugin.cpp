// orvsample.dll: the sample plug-in, a complete example of the plug-in interface
// (docs/plugin-interface.md). It reads and writes comma text with the stub's own code, built
// into the DLL, so both ends of the wire agree byte for byte.
//
// The parameter text is comma text of items, processed in order:
//   NAME=VALUE     sets variable NAME (found ignoring case, keeping its spelling) or appends
//                  it; %OTHER% in VALUE stands for the current value of OTHER ("" if unset)
//   !upper=NAME    upper-cases the value of NAME (a-z only) when NAME exists
//   !steps=N       after the other items, reports progress N times ("Step i of N")...
//   !delay=MS      ...sleeping MS milliseconds before each report
//   !fail          the call fails (-1) and nothing changes
// Other "!" items are ignored. PLUGINSTATUS ends as DONE, or CANCELLED when a progress call
// answered 0. *cell receives the number of variables in the result.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/comma_text.hpp"

typedef unsigned char(__stdcall* ProgressCallback)(int32_t position, const char* text);

namespace {

using setup::ToCommaText;

// The texts the stub hands over may be NULL when the library is called from elsewhere.
std::vector<std::string> FromCommaText(const char* text) {
  return text ? setup::FromCommaText(text) : std::vector<std::string>();
}

// ---- The variable store -----------------------------------------------------------------

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

struct Variable {
  std::string name, value;
};

class Variables {
 public:
  explicit Variables(const char* comma_text) {
    std::vector<std::string> items = FromCommaText(comma_text);
    for (size_t i = 0; i < items.size(); i += 2)
      list_.push_back({items[i], i + 1 < items.size() ? items[i + 1] : std::string()});
  }

  Variable* Find(std::string_view name) {
    for (Variable& v : list_)
      if (SameName(v.name, name)) return &v;
    return nullptr;
  }

  std::string Get(std::string_view name) {
    Variable* v = Find(name);
    return v ? v->value : std::string();
  }

  void Set(const std::string& name, const std::string& value) {
    if (Variable* v = Find(name))
      v->value = value;
    else
      list_.push_back({name, value});
  }

  // Replaces every %NAME% by the current value of NAME; a lone % stays as it is.
  std::string Expand(std::string_view text) {
    std::string out;
    size_t p = 0;
    while (p < text.size()) {
      size_t open = text.find('%', p);
      size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
      if (close == std::string_view::npos) break;
      out.append(text.substr(p, open - p));
      out += Get(text.substr(open + 1, close - open - 1));
      p = close + 1;
    }
    out.append(text.substr(p));
    return out;
  }

  size_t Count() const { return list_.size(); }

  std::string ToText() const {
    std::vector<std::string> items;
    for (const Variable& v : list_) {
      items.push_back(v.name);
      items.push_back(v.value);
    }
    return ToCommaText(items);
  }

 private:
  std::vector<Variable> list_;
};

// ---- The work ---------------------------------------------------------------------------

int32_t ToCount(const std::string& text) {
  long value = std::strtol(text.c_str(), nullptr, 10);
  return value > 0 ? static_cast<int32_t>(value) : 0;
}

// Applies the parameter's items to the variables; false for "!fail".
bool Apply(Variables& vars, const char* parameter, ProgressCallback progress) {
  int32_t steps = 0, delay = 0;
  for (const std::string& item : FromCommaText(parameter)) {
    size_t eq = item.find('=');
    std::string key = item.substr(0, eq);
    std::string arg = eq == std::string::npos ? std::string() : item.substr(eq + 1);
    if (key.empty()) continue;
    if (key[0] != '!') {
      if (eq != std::string::npos) vars.Set(key, vars.Expand(arg));
    } else if (SameName(key, "!fail")) {
      return false;
    } else if (SameName(key, "!upper")) {
      if (Variable* v = vars.Find(arg))
        for (char& c : v->value) c = UpperAscii(c);
    } else if (SameName(key, "!steps")) {
      steps = ToCount(arg);
    } else if (SameName(key, "!delay")) {
      delay = ToCount(arg);
    }
  }

  const char* status = "DONE";
  for (int32_t i = 1; i <= steps; ++i) {
    if (delay > 0) Sleep(static_cast<DWORD>(delay));
    std::string text = "Step " + std::to_string(i) + " of " + std::to_string(steps);
    int32_t position = static_cast<int32_t>(int64_t{i} * 100 / steps);
    if (progress && progress(position, text.c_str()) == 0) {
      status = "CANCELLED";
      break;
    }
  }
  vars.Set("PLUGINSTATUS", status);
  return true;
}

// The result of the first call, kept for the second.
std::mutex g_mutex;
std::string g_result;
bool g_has_result = false;

}  // namespace

// First call (buffer == NULL): does the work and returns the length of the result text, or
// -1. Second call: copies the result text and its terminating NUL into buffer, which holds
// that length + 1 characters.
extern "C" int __stdcall RunTimeExecute(HWND owner, const char* variables, const char* parameter,
                                        ProgressCallback progress, int32_t* cell, char* buffer) {
  try {
    if (buffer) {
      std::lock_guard<std::mutex> lock(g_mutex);
      if (!g_has_result) {
        buffer[0] = '\0';
        return -1;
      }
      std::memcpy(buffer, g_result.c_str(), g_result.size() + 1);
      int length = static_cast<int>(g_result.size());
      g_result.clear();
      g_has_result = false;
      return length;
    }
    Variables vars(variables);
    if (!Apply(vars, parameter, progress)) return -1;
    if (cell) *cell = static_cast<int32_t>(vars.Count());
    std::lock_guard<std::mutex> lock(g_mutex);
    g_result = vars.ToText();
    g_has_result = true;
    return static_cast<int>(g_result.size());
  } catch (...) {
    return -1;  // no exception may leave the library
  }
}
