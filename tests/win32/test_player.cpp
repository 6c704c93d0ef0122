// test_player.dll: a small ActiveX control that stands in for the movie player in the tests.
// It registers itself under the player's class id (DllRegisterServer: the InprocServer32 key
// of the class below HKCR\CLSID names its own path) and records what its container does with
// it, one line at a time, into the file named by the environment variable ORV_TEST_PLAYER_LOG:
//   registered PATH        DllRegisterServer ran in the file at PATH
//   create                 an instance was made
//   activate W H           in-place activation: its window made at the site's position rectangle
//   rect L T W H           SetObjectRects: the window moved there
//   Movie=PATH  Loop=true|false   the properties 102 and 106 were set
//   Play  Stop             the methods were called (through the names the container asked for)
//   lbuttondown WPARAM LPARAM     its window got WM_LBUTTONDOWN
//   close  window-destroyed  released
// Its window (class "OrvTestPlayer", text "test player") is painted dark blue.
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <string>

namespace {

const CLSID kPlayerClass = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// The registry spelling of kPlayerClass. The two must change together: DllGetClassObject answers
// for one, while DllRegisterServer and DllUnregisterServer write and delete the key of the other.
constexpr char kClassKey[] = "CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}";
constexpr char kWindowClass[] = "OrvTestPlayer";
// GetIDsOfNames hands these numbers out and Invoke compares against them, so a container may also
// call by number without asking for a name first.
constexpr DISPID kMovie = 102, kLoop = 106, kPlay = 0x70, kStop = 0x71;

HINSTANCE g_instance = nullptr;
// Counts the living TestPlayer objects; DllCanUnloadNow agrees to unloading only at zero. The
// static g_factory is not part of the count.
LONG g_objects = 0;

// Opens, appends and closes for each line, so the file can be read while the control is still
// running and the lines keep the order of the calls.
void Log(const std::string& line) {
  char path[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableA("ORV_TEST_PLAYER_LOG", path, MAX_PATH);
  // An unset variable gives 0, and a value too long for the buffer gives the size it would need.
  // In both cases nothing is recorded and the control behaves as usual.
  if (n == 0 || n >= MAX_PATH) return;
  HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\r\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

std::string Narrow(BSTR text) {
  if (!text) return "";
  const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The length -1 makes n count the terminating null: for "ab" n is 3, and the resize below cuts
  // the string back to 2. If the conversion fails, the single null character becomes an empty
  // string.
  std::string s(static_cast<size_t>(n > 0 ? n : 1), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text, -1, s.data(), n, nullptr, nullptr);
  s.resize(lstrlenA(s.c_str()));
  return s;
}

// Gives left, top, width and height, not the right and bottom edges: the rectangle 10, 20, 330,
// 260 becomes "10 20 320 240".
std::string Sizes(const RECT& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
         std::to_string(r.bottom - r.top);
}

LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      // LPARAM is logged as one packed number, with x in the low word and y in the high word: a
      // click at x 5, y 7 appears as 7 * 65536 + 5 = 458757.
      Log("lbuttondown " + std::to_string(wparam) + " " + std::to_string(lparam));
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, since WM_PAINT fills the whole client area itself and
      // the window class has no background brush.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT r;
      GetClientRect(window, &r);
      HBRUSH brush = CreateSolidBrush(RGB(0, 0, 128));
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(255, 255, 255));
      DrawTextA(dc, "test player", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_DESTROY:
      Log("window-destroyed");
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

// One object behind three COM interfaces with a shared reference count. A container normally sets
// the site, activates through DoVerb, drives the player through IDispatch and ends with Close and
// Release. The window and in_place_site_ exist only between a successful Activate and
// InPlaceDeactivate.
class TestPlayer final : public IOleObject, public IOleInPlaceObject, public IDispatch {
 public:
  TestPlayer() {
    InterlockedIncrement(&g_objects);
    Log("create");
  }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Each of the three bases contains its own IUnknown, so one must be chosen. COM compares
    // objects by their IUnknown pointer, which therefore has to be the same one on every query.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleObject))
      *out = static_cast<IOleObject*>(this);
    else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceObject))
      *out = static_cast<IOleInPlaceObject*>(this);
    else if (IsEqualIID(iid, IID_IDispatch))
      *out = static_cast<IDispatch*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local because refs_ no longer exists after "delete this". "released"
    // is logged before the destructor runs, so an object still active at that point logs
    // "window-destroyed" after it.
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) {
      Log("released");
      delete this;
    }
    return static_cast<ULONG>(n);
  }

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override {
    // The new site is referenced before the old one is released, so setting the same site again
    // cannot drop its last reference. Null simply clears the site.
    if (site) site->AddRef();
    if (site_) site_->Release();
    site_ = site;
    return S_OK;
  }
  STDMETHODIMP GetClientSite(IOleClientSite** out) override {
    if (!out) return E_POINTER;
    *out = site_;
    if (site_) site_->AddRef();
    return S_OK;
  }
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP Close(DWORD) override {
    Log("close");
    // Ends activation only: the client site stays set, so a later DoVerb can activate the object
    // again.
    InPlaceDeactivate();
    return S_OK;
  }
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT) override {
    // These three verbs all lead to the same plain activation; there is no separate UI-active
    // state. Other verbs, such as OLEIVERB_HIDE, are refused.
    if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW && verb != OLEIVERB_UIACTIVATE) return E_NOTIMPL;
    return Activate(site ? site : site_);
  }
  STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return OLE_S_USEREG; }
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* out) override {
    if (!out) return E_POINTER;
    *out = kPlayerClass;
    return S_OK;
  }
  STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
  STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return S_OK; }
  STDMETHODIMP GetExtent(DWORD, SIZEL* out) override {
    if (!out) return E_POINTER;
    // A pixel is 2540 / 96 units: 320 pixels give 8466.67, rounded to 8467, and 240 give exactly
    // 6350.
    out->cx = 8467;  // 320 × 240 pixels at 96 per inch, in hundredths of a millimetre
    out->cy = 6350;
    return S_OK;
  }
  STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  STDMETHODIMP GetMiscStatus(DWORD, DWORD* out) override {
    if (!out) return E_POINTER;
    *out = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT | OLEMISC_RECOMPOSEONRESIZE;
    return S_OK;
  }
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleWindow, IOleInPlaceObject
  STDMETHODIMP GetWindow(HWND* out) override {
    if (!out) return E_POINTER;
    *out = window_;
    return window_ ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // Reached from the container, from Close and from the destructor. Each pointer is cleared once
  // handled, so a repeated call does nothing and the site is told of the deactivation once per
  // activation.
  STDMETHODIMP InPlaceDeactivate() override {
    if (window_) {
      DestroyWindow(window_);
      window_ = nullptr;
    }
    if (in_place_site_) {
      in_place_site_->OnInPlaceDeactivate();
      in_place_site_->Release();
      in_place_site_ = nullptr;
    }
    return S_OK;
  }
  STDMETHODIMP UIDeactivate() override { return S_OK; }
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT) override {
    if (!position) return E_POINTER;
    // Logged even while there is no window to move, so the record shows the container's call
    // itself. The clipping rectangle is ignored.
    Log("rect " + Sizes(*position));
    if (window_)
      SetWindowPos(window_, nullptr, position->left, position->top, position->right - position->left,
                   position->bottom - position->top, SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
  }
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    // Only a single name is resolved per call; a request that adds argument names to a method name
    // is rejected.
    if (!names || !ids || count != 1) return E_INVALIDARG;
    const struct {
      const wchar_t* name;
      DISPID id;
    } known[] = {{L"Play", kPlay}, {L"Stop", kStop}, {L"Movie", kMovie}, {L"Loop", kLoop}};
    // The comparison ignores case, so "play" and "Play" both yield 0x70.
    for (const auto& k : known)
      if (lstrcmpiW(names[0], k.name) == 0) {
        ids[0] = k.id;
        return S_OK;
      }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                      UINT*) override {
    // Setting a property needs the put flag and exactly one argument. Reading Movie or Loop
    // therefore falls through to DISP_E_MEMBERNOTFOUND at the end.
    const bool put = (flags & DISPATCH_PROPERTYPUT) && params && params->cArgs == 1;
    if (id == kMovie && put) {
      VARIANT text;
      VariantInit(&text);
      // Converts into a separate variant and leaves the caller's argument unchanged. The resulting
      // string belongs to this method, hence the VariantClear after logging.
      if (FAILED(VariantChangeType(&text, &params->rgvarg[0], 0, VT_BSTR))) return DISP_E_TYPEMISMATCH;
      Log("Movie=" + Narrow(text.bstrVal));
      VariantClear(&text);
      return S_OK;
    }
    if (id == kLoop && put) {
      VARIANT flag;
      VariantInit(&flag);
      // Accepts whatever converts to a boolean, so an integer 1 logs "Loop=true". A VT_BOOL owns
      // no memory, so nothing needs clearing.
      if (FAILED(VariantChangeType(&flag, &params->rgvarg[0], 0, VT_BOOL))) return DISP_E_TYPEMISMATCH;
      Log(std::string("Loop=") + (flag.boolVal ? "true" : "false"));
      return S_OK;
    }
    if ((id == kPlay || id == kStop) && (flags & DISPATCH_METHOD)) {
      Log(id == kPlay ? "Play" : "Stop");
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  // Private, so that the object can end only through Release. An object that was never closed
  // still loses its window and gives back its site references here.
  ~TestPlayer() {
    InPlaceDeactivate();
    if (site_) site_->Release();
    InterlockedDecrement(&g_objects);
  }

  // Asks the site for permission, announces the activation, obtains the parent window and
  // position, and then creates the child window. Every failure after the QueryInterface releases
  // the in-place site again; success hands that reference to in_place_site_.
  HRESULT Activate(IOleClientSite* site) {
    // A repeated verb on an active object succeeds without a second window, notification or
    // "activate" line.
    if (window_) return S_OK;
    if (!site) return E_UNEXPECTED;
    IOleInPlaceSite* in_place = nullptr;
    if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&in_place))) || !in_place)
      return E_NOINTERFACE;
    // A site refuses with S_FALSE, which is a success code, so FAILED would take the refusal for
    // consent.
    if (in_place->CanInPlaceActivate() != S_OK) {
      in_place->Release();
      return E_FAIL;
    }
    in_place->OnInPlaceActivate();
    HWND parent = nullptr;
    in_place->GetWindow(&parent);
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO info{};
    // The structure's size has to be filled in before the site is asked to complete it.
    info.cb = sizeof info;
    in_place->GetWindowContext(&frame, &document, &position, &clip, &info);
    // The frame and document windows are not used, but GetWindowContext returns them with
    // references that must be given back.
    if (frame) frame->Release();
    if (document) document->Release();
    window_ = CreateWindowExA(0, kWindowClass, "test player", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, position.left,
                              position.top, position.right - position.left, position.bottom - position.top, parent,
                              nullptr, g_instance, nullptr);
    if (!window_) {
      // Balances the OnInPlaceActivate above, so the site does not go on believing that the object
      // is active.
      in_place->OnInPlaceDeactivate();
      in_place->Release();
      return E_FAIL;
    }
    in_place_site_ = in_place;
    Log("activate " + std::to_string(position.right - position.left) + " " +
        std::to_string(position.bottom - position.top));
    return S_OK;
  }

  // Starts at 1 for the creator; CreateInstance gives that reference up once the caller has its
  // own.
  LONG refs_ = 1;
  IOleClientSite* site_ = nullptr;
  IOleInPlaceSite* in_place_site_ = nullptr;
  HWND window_ = nullptr;
};

class Factory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  // The factory is a static object that is never deleted, so its count is a constant and Release
  // frees nothing.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    TestPlayer* player = new TestPlayer;
    // On success the count goes to 2 and the Release below leaves the caller's 1. For an
    // unsupported interface that Release destroys the player, which logs "create" followed by
    // "released".
    const HRESULT hr = player->QueryInterface(iid, out);
    player->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    // Kept for creating the player window and for finding this DLL's own path; a null module
    // handle would name the host program instead.
    g_instance = instance;
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlayerWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    RegisterClassA(&wc);
  } else if (reason == DLL_PROCESS_DETACH) {
    // Windows does not remove a DLL's window classes when it unloads, and a class left behind
    // would point to a window procedure that is gone.
    UnregisterClassA(kWindowClass, instance);
  }
  return TRUE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(clsid, kPlayerClass)) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }

HRESULT STDAPICALLTYPE DllRegisterServer() {
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(g_instance, path, MAX_PATH);
  // A result equal to MAX_PATH means the path was cut off, and a shortened path must not be
  // registered.
  if (n == 0 || n >= MAX_PATH) return SELFREG_E_CLASS;
  const std::string key = std::string(kClassKey) + "\\InprocServer32";
  HKEY server = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &server, nullptr) !=
      ERROR_SUCCESS)
    return SELFREG_E_CLASS;
  // The null name writes the key's default value. n leaves out the terminating null, which a
  // REG_SZ size has to include, hence n + 1.
  RegSetValueExA(server, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), n + 1);
  static const char kApartment[] = "Apartment";
  // The sizeof counts the terminating null only because kApartment is an array; with a pointer it
  // would give the pointer's size. "Apartment" has COM keep calls on the thread that created the
  // object, which its window also depends on.
  RegSetValueExA(server, "ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(kApartment), sizeof kApartment);
  RegCloseKey(server);
  Log(std::string("registered ") + path);
  return S_OK;
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
  // The subkey goes first because RegDeleteKeyA refuses a key that still has subkeys. The results
  // are not checked, so unregistering a class that is not registered also returns S_OK.
  RegDeleteKeyA(HKEY_CLASSES_ROOT, (std::string(kClassKey) + "\\InprocServer32").c_str());
  RegDeleteKeyA(HKEY_CLASSES_ROOT, kClassKey);
  return S_OK;
}

}  // extern "C"
