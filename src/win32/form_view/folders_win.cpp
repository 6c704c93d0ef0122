// The folders family: file lists, directory lists, drive and filter combo boxes and the shell
// controls (combo box, tree and list of folders), which browse the file system themselves
// and follow each other through their links (FileList, DirList, DirLabel); their window
// styles, contents and notifications.
#include "form_view/folders_win.hpp"

#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "base/path_text.hpp"
#include "base/text.hpp"
#include "form_view/common_controls_win.hpp"
#include "form_view/lists_win.hpp"
#include "system_path_win.hpp"

namespace setup {

using forms::ControlClass;

namespace {

bool FolderExists(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The entries of a folder: sub-folders or files matching `mask`, sorted ignoring case.
std::vector<std::string> FolderEntries(const std::string& folder, bool folders, const std::string& mask = "*") {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((IncludeTrailingBackslash(folder) + (folders ? "*" : mask)).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const bool dir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (dir != folders) continue;
    if (std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0) continue;
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    names.push_back(data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) < 0; });
  return names;
}

bool HasSubfolder(const std::string& folder) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((IncludeTrailingBackslash(folder) + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    found = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && std::strcmp(data.cFileName, ".") != 0 &&
            std::strcmp(data.cFileName, "..") != 0 &&
            !(data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  } while (!found && FindNextFileA(find, &data));
  FindClose(find);
  return found;
}

std::vector<std::string> DriveRoots() {
  std::vector<std::string> roots;
  char buffer[512] = {};
  const DWORD n = GetLogicalDriveStringsA(sizeof buffer, buffer);
  for (const char* p = buffer; p < buffer + n && *p; p += std::strlen(p) + 1) roots.push_back(p);
  return roots;
}

// The folders from the drive root down to `folder`, each with a trailing backslash.
std::vector<std::string> FolderChain(const std::string& folder) {
  std::vector<std::string> chain;
  std::string f = IncludeTrailingBackslash(folder);
  while (true) {
    chain.insert(chain.begin(), f);
    if (f.size() <= 3) break;  // a drive's root
    const std::string parent = ExtractFilePath(ExcludeTrailingBackslash(f));
    if (parent.empty()) break;
    f = parent;
  }
  return chain;
}

// The last name of a folder path ("C:\a\b\" → "b", "C:\" → "C:\").
std::string FolderName(const std::string& folder) {
  const std::string f = ExcludeTrailingBackslash(folder);
  return folder.size() <= 3 || f.find('\\') == std::string::npos ? folder : ExtractFileName(f);
}

// The system's small-icon list for the shell controls, shared and never destroyed.
HIMAGELIST SystemSmallIcons() {
  SHFILEINFOA info{};
  return reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoA("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
}
int SmallIconIndex(const std::string& path) {
  SHFILEINFOA info{};
  if (!SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON)) return 0;
  return info.iIcon;
}

}  // namespace

static void ShowTreeFolder(FormControl& c, const std::string& folder);
static void StoreFolder(FormSite& site, FormControl& c);

// Fills a folder control with what c.folder holds (and c.mask, for a file list), and writes
// the folder into the model's state.
static void FillFolder(FormSite& site, FormControl& c) {
  c.paths.clear();
  switch (c.kind) {
    case ControlClass::FileList: {
      std::vector<std::string> names;
      size_t start = 0;
      while (start <= c.mask.size()) {  // "*.txt;*.ini"
        size_t end = c.mask.find(';', start);
        if (end == std::string::npos) end = c.mask.size();
        for (auto& n : FolderEntries(c.folder, false, c.mask.substr(start, end - start))) names.push_back(n);
        start = end + 1;
      }
      std::sort(names.begin(), names.end());
      names.erase(std::unique(names.begin(), names.end()), names.end());
      SetItems(c, names);
      break;
    }
    case ControlClass::DirList: {
      SendMessageA(c.hwnd, LB_RESETCONTENT, 0, 0);
      int depth = 0;
      for (const std::string& f : FolderChain(c.folder)) {
        c.paths.push_back(f);
        SendMessageA(c.hwnd, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>((std::string(depth * 2, ' ') + FolderName(f)).c_str()));
        ++depth;
      }
      SendMessageA(c.hwnd, LB_SETCURSEL, depth - 1, 0);
      for (const std::string& sub : FolderEntries(c.folder, true)) {
        c.paths.push_back(c.folder + sub + "\\");
        SendMessageA(c.hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((std::string(depth * 2, ' ') + sub).c_str()));
      }
      break;
    }
    case ControlClass::ShellCombo: {
      SendMessageA(c.hwnd, CB_RESETCONTENT, 0, 0);
      const std::vector<std::string> chain = FolderChain(c.folder);
      int selected = 0;
      for (const std::string& root : DriveRoots()) {
        const bool on_path = _strnicmp(root.c_str(), c.folder.c_str(), 3) == 0;
        if (!on_path) {
          c.paths.push_back(root);
          SendMessageA(c.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(root.c_str()));
          continue;
        }
        // The folders from the root down, each by its full path.
        for (const std::string& f : chain) {
          c.paths.push_back(f);
          selected = static_cast<int>(c.paths.size()) - 1;
          const std::string text = f.size() > 3 ? f.substr(0, f.size() - 1) : f;
          SendMessageA(c.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
      }
      SendMessageA(c.hwnd, CB_SETCURSEL, selected, 0);
      break;
    }
    case ControlClass::ShellList: {
      SendMessageA(c.hwnd, LVM_DELETEALLITEMS, 0, 0);
      int row = 0;
      for (bool folders : {true, false})
        for (const std::string& name : FolderEntries(c.folder, folders)) {
          const std::string path = c.folder + name + (folders ? "\\" : "");
          c.paths.push_back(path);
          LVITEMA item{};
          item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
          item.iItem = row++;
          item.pszText = const_cast<char*>(name.c_str());
          item.lParam = static_cast<LPARAM>(c.paths.size() - 1);
          item.iImage = SmallIconIndex(path);
          SendMessageA(c.hwnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        }
      break;
    }
    case ControlClass::ShellTree:
      ShowTreeFolder(c, c.folder);
      break;
    default:
      break;
  }
  StoreFolder(site, c);
}

// Adds a folder node to a shell tree; a folder with sub-folders gets a placeholder child
// so that it shows an expand button until it is opened.
static HTREEITEM AddTreeFolder(FormControl& c, HTREEITEM parent, const std::string& path, const std::string& text) {
  c.paths.push_back(path);
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<char*>(text.c_str());
  insert.item.lParam = static_cast<LPARAM>(c.paths.size() - 1);
  insert.item.cChildren = I_CHILDRENCALLBACK;
  insert.item.iImage = insert.item.iSelectedImage = SmallIconIndex(path);
  return reinterpret_cast<HTREEITEM>(SendMessageA(c.hwnd, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

static std::string TreePath(const FormControl& c, HTREEITEM item) {
  TVITEMA tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  if (!item || !SendMessageA(c.hwnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv))) return "";
  const size_t n = static_cast<size_t>(tv.lParam);
  return n < c.paths.size() ? c.paths[n] : "";
}

static void ExpandTreeFolder(FormControl& c, HTREEITEM item) {
  if (HasChildren(c.hwnd, item)) return;  // filled
  const std::string path = TreePath(c, item);
  for (const std::string& sub : FolderEntries(path, true)) AddTreeFolder(c, item, path + sub + "\\", sub);
}

static void ShowTreeFolder(FormControl& c, const std::string& folder) {
  if (!SendMessageA(c.hwnd, TVM_GETNEXTITEM, TVGN_ROOT, 0)) {
    c.paths.clear();
    for (const std::string& root : DriveRoots()) AddTreeFolder(c, TVI_ROOT, root, root.substr(0, 2));
  }
  HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageA(c.hwnd, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  HTREEITEM found = nullptr;
  for (const std::string& step : FolderChain(folder)) {
    while (item && _stricmp(TreePath(c, item).c_str(), step.c_str()) != 0)
      item =
          reinterpret_cast<HTREEITEM>(SendMessageA(c.hwnd, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
    if (!item) break;
    found = item;
    ExpandTreeFolder(c, item);
    if (_stricmp(step.c_str(), IncludeTrailingBackslash(folder).c_str()) != 0)
      SendMessageA(c.hwnd, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    item =
        reinterpret_cast<HTREEITEM>(SendMessageA(c.hwnd, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
  }
  if (found) {
    SendMessageA(c.hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(found));
    SendMessageA(c.hwnd, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(found));
    SendMessageA(c.hwnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);  // the left edge stays in view
    c.folder = TreePath(c, found);
  }
}

static void FillDrives(FormSite& site, FormControl& c, const std::string& folder) {
  SendMessageA(c.hwnd, CB_RESETCONTENT, 0, 0);
  c.paths.clear();
  const bool upper = site.props.Text(c.index, "TextCase") == "tcUpperCase";
  int selected = -1;
  for (const std::string& root : DriveRoots()) {
    char label[MAX_PATH + 1] = {};
    const UINT type = GetDriveTypeA(root.c_str());
    if (type == DRIVE_FIXED || type == DRIVE_RAMDISK)
      GetVolumeInformationA(root.c_str(), label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0);
    std::string text = root.substr(0, 2);
    for (char& ch : text)
      ch = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(ch))
                                   : std::tolower(static_cast<unsigned char>(ch)));
    if (label[0]) text += std::string(" [") + label + "]";
    if (_strnicmp(root.c_str(), folder.c_str(), 1) == 0) selected = static_cast<int>(c.paths.size());
    c.paths.push_back(root);
    SendMessageA(c.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  SendMessageA(c.hwnd, CB_SETCURSEL, selected, 0);
  if (selected >= 0) c.folder = c.paths[static_cast<size_t>(selected)];
  StoreFolder(site, c);
}

static void FillFilters(FormSite& site, FormControl& c) {
  SendMessageA(c.hwnd, CB_RESETCONTENT, 0, 0);
  c.paths.clear();
  const std::string filter = site.props.Text(c.index, "Filter");
  size_t start = 0;
  while (start < filter.size()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string::npos) bar = filter.size();
    size_t end = filter.find('|', bar + 1);
    if (end == std::string::npos) end = filter.size();
    const std::string text = filter.substr(start, bar - start);
    c.paths.push_back(bar < filter.size() ? filter.substr(bar + 1, end - bar - 1) : "*.*");
    SendMessageA(c.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    start = end + 1;
  }
  SendMessageA(c.hwnd, CB_SETCURSEL, 0, 0);
}

// A folder control changed its folder: the controls linked to it follow. A directory list
// that a drive change moves raises its Change, as a double-click in it does (nothing while
// the view changes windows itself).
static void FolderChanged(FormSite& site, FormControl& c) {
  if (c.kind == ControlClass::DirList) {
    if (FormControl* files = site.Linked(c.index, "FileList")) {
      files->folder = c.folder;
      FillFolder(site, *files);
    }
    if (FormControl* label = site.Linked(c.index, "DirLabel")) {
      site.model.SetPropertyText(label->index, "Caption", c.folder);
      site.Update(label->index);
    }
  }
  if (c.kind == ControlClass::DriveCombo)
    if (FormControl* dirs = site.Linked(c.index, "DirList")) {
      const bool moved = _stricmp(dirs->folder.c_str(), c.folder.c_str()) != 0;
      dirs->folder = c.folder;
      FillFolder(site, *dirs);
      FolderChanged(site, *dirs);
      if (moved) site.Change(dirs->index);
    }
  if (c.kind == ControlClass::FilterCombo)
    if (FormControl* files = site.Linked(c.index, "FileList")) {
      const int sel = static_cast<int>(SendMessageA(c.hwnd, CB_GETCURSEL, 0, 0));
      if (sel >= 0 && static_cast<size_t>(sel) < c.paths.size()) files->mask = c.paths[static_cast<size_t>(sel)];
      FillFolder(site, *files);
    }
}

// A folder control's state: the folder it shows and, for a file list and a shell list, the
// selected item's path. A filter combo box has none.
static void StoreFolder(FormSite& site, FormControl& c) {
  if (c.kind == ControlClass::FilterCombo) return;
  forms::ControlState& s = site.model.components[c.index].state;
  s.folder = c.folder;
  if (c.kind == ControlClass::FileList) {
    s.selected_path = SelectedFile(c);
  } else if (c.kind == ControlClass::ShellList) {
    s.selected_path = SelectedPath(c);
  }
}

std::string SelectedFile(const FormControl& c) {
  const int sel = static_cast<int>(SendMessageA(c.hwnd, LB_GETCURSEL, 0, 0));
  return sel >= 0 ? c.folder + ItemText(c, sel) : "";
}

std::string SelectedPath(const FormControl& c) {
  const int sel = static_cast<int>(SendMessageA(c.hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (sel < 0) return "";
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = sel;
  SendMessageA(c.hwnd, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  const size_t p = static_cast<size_t>(item.lParam);
  return p < c.paths.size() ? c.paths[p] : "";
}

static DWORD FolderStyle(const FormProperties& p, size_t i, ControlClass k, DWORD& ex, const char*& cls) {
  switch (k) {
    case ControlClass::FileList:
    case ControlClass::DirList:
      cls = "LISTBOX";
      ex |= WS_EX_CLIENTEDGE;
      return kListBoxStyle | TabStop(p, i);
    case ControlClass::ShellTree:
      cls = WC_TREEVIEWA;
      ex |= WS_EX_CLIENTEDGE;
      return TVS_SHOWSELALWAYS | TabStop(p, i) | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
    case ControlClass::ShellList:
      cls = WC_LISTVIEWA;
      ex |= WS_EX_CLIENTEDGE;
      return LVS_LIST | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | TabStop(p, i);
    default:  // drive, filter and shell combo boxes
      cls = "COMBOBOX";
      return WS_VSCROLL | CBS_DROPDOWNLIST | TabStop(p, i);
  }
}

// A folder control starts in the current folder.
static void CreateFolder(FormSite& site, FormControl& c) {
  const size_t i = c.index;
  const ControlClass k = c.kind;
  if (k == ControlClass::ShellTree)
    SendMessageA(c.hwnd, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(SystemSmallIcons()));
  if (k == ControlClass::ShellList)
    SendMessageA(c.hwnd, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(SystemSmallIcons()));
  if (k == ControlClass::FileList || k == ControlClass::DirList || k == ControlClass::ShellTree ||
      k == ControlClass::ShellList || k == ControlClass::ShellCombo) {
    c.folder = AnsiCurrentFolder();
    if (k == ControlClass::FileList) c.mask = site.props.Text(i, "Mask").empty() ? "*.*" : site.props.Text(i, "Mask");
    FillFolder(site, c);
  }
  if (k == ControlClass::DriveCombo) FillDrives(site, c, AnsiCurrentFolder());
  if (k == ControlClass::FilterCombo) FillFilters(site, c);
}

static void FolderCommand(FormSite& site, FormControl& c, int code) {
  const size_t i = c.index;
  switch (c.kind) {
    case ControlClass::FileList:
      if (code == LBN_SELCHANGE) site.Change(i);
      break;
    case ControlClass::DirList:
      if (code == LBN_DBLCLK) {
        const int sel = static_cast<int>(SendMessageA(c.hwnd, LB_GETCURSEL, 0, 0));
        if (sel >= 0 && static_cast<size_t>(sel) < c.paths.size() && c.paths[static_cast<size_t>(sel)] != c.folder) {
          c.folder = c.paths[static_cast<size_t>(sel)];
          FillFolder(site, c);
          FolderChanged(site, c);
          site.Change(i);
        }
      }
      break;
    case ControlClass::DriveCombo:
    case ControlClass::FilterCombo:
    case ControlClass::ShellCombo:
      if (code == CBN_SELCHANGE) {
        const int sel = static_cast<int>(SendMessageA(c.hwnd, CB_GETCURSEL, 0, 0));
        if (sel >= 0 && static_cast<size_t>(sel) < c.paths.size() && c.kind != ControlClass::FilterCombo) {
          c.folder = c.paths[static_cast<size_t>(sel)];
          if (c.kind == ControlClass::ShellCombo) FillFolder(site, c);
          StoreFolder(site, c);  // before the linked directory list raises its event
        }
        FolderChanged(site, c);
        site.Change(i);
      }
      break;
    default:
      break;
  }
}

static LRESULT FolderNotify(FormSite& site, FormControl& c, NMHDR* n) {
  const size_t i = c.index;
  if (c.kind == ControlClass::ShellTree) {
    if (n->code == TVN_SELCHANGEDA || n->code == TVN_SELCHANGEDW) {
      c.folder = TreePath(c, reinterpret_cast<NMTREEVIEWA*>(n)->itemNew.hItem);
    } else if (n->code == TVN_ITEMEXPANDINGA || n->code == TVN_ITEMEXPANDINGW) {
      ExpandTreeFolder(c, reinterpret_cast<NMTREEVIEWA*>(n)->itemNew.hItem);
    } else if (n->code == TVN_GETDISPINFOA || n->code == TVN_GETDISPINFOW) {
      auto* info = reinterpret_cast<NMTVDISPINFOA*>(n);
      if (info->item.mask & TVIF_CHILDREN) {
        const size_t p = static_cast<size_t>(info->item.lParam);
        info->item.cChildren = p < c.paths.size() && HasSubfolder(c.paths[p]);
        info->item.mask |= TVIF_DI_SETITEM;  // the tree keeps the answer
      }
    }
    return TreeNotify(site, c, n);  // then as any tree: Change, MouseUp
  }
  if (c.kind == ControlClass::ShellList) {
    if (n->code == LVN_ITEMCHANGED) {
      auto* item = reinterpret_cast<NMLISTVIEW*>(n);
      if ((item->uChanged & LVIF_STATE) && (item->uNewState & LVIS_SELECTED) && !(item->uOldState & LVIS_SELECTED))
        site.Change(i);
    } else if (n->code == NM_DBLCLK) {
      const std::string path = SelectedPath(c);
      if (!path.empty() && path.back() == '\\') {
        c.folder = path;
        FillFolder(site, c);
      }
    }
  }
  return 0;
}

// Moves a folder control to `folder`, when it exists, and the controls linked to it with it.
static void ShowFolder(FormSite& site, FormControl& c, const std::string& folder) {
  if (!FolderExists(folder)) return;
  switch (c.kind) {
    case ControlClass::FileList:
    case ControlClass::DirList:
    case ControlClass::ShellList:
    case ControlClass::ShellCombo:
    case ControlClass::ShellTree:
      c.folder = IncludeTrailingBackslash(folder);
      FillFolder(site, c);
      FolderChanged(site, c);
      break;
    case ControlClass::DriveCombo:
      FillDrives(site, c, folder);
      FolderChanged(site, c);
      break;
    default:
      break;
  }
}

// The folder the runtime put in the model's state, when it is another one; a folder that
// does not exist leaves the one shown, which the state then holds again.
static void UpdateFolder(FormSite& site, FormControl& c) {
  if (c.kind == ControlClass::FilterCombo) return;
  const std::string wanted = site.model.components[c.index].state.folder;
  if (!wanted.empty() && !SameTextIgnoringCase(c.folder, wanted)) ShowFolder(site, c, wanted);
  StoreFolder(site, c);
}

const ControlAdapter kFolders = {.style = FolderStyle,
                                 .create = CreateFolder,
                                 .update = UpdateFolder,
                                 .store = StoreFolder,
                                 .command = FolderCommand,
                                 .notify = FolderNotify};

}  // namespace setup
