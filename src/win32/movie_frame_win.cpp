#include "movie_frame_win.hpp"

#include <ocidl.h>
#include <oleidl.h>
#include <olectl.h>

#include <algorithm>
#include <string>

namespace setup {

namespace {

constexpr DISPID kMovieProperty = 102;
constexpr DISPID kLoopProperty = 106;

// False for a folder as well as for a path whose attributes cannot be read, such as a missing
// file.
bool IsFile(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Converts from the ANSI code page in two calls, the first of which just measures. The length is
// passed explicitly, so no terminator is counted, and empty or unconvertible text gives an empty
// string.
std::wstring Wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(0, n)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

RECT ClientOf(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  return r;
}

// The container's side of the player: the client site, the in-place site and frame the
// control asks for while it activates, and the ambient properties (user mode only). The
// player's window becomes a child of the movie frame.
class PlayerSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame, public IDispatch {
 public:
  explicit PlayerSite(HWND frame) : frame_(frame), rect_(ClientOf(frame)) {}

  // Keeps the position GetWindowContext reports in step with where Player::Place puts the control.
  void SetRect(const RECT& r) { rect_ = r; }
  // After this the site has no window to offer: GetWindow fails and CanInPlaceActivate answers
  // S_FALSE, even if the control still holds a reference.
  void Detach() { frame_ = nullptr; }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Each base has its own vtable, so the pointer must be cast to the very interface asked for.
    // IOleWindow is reachable through two bases and needs one picked, and IUnknown must give the
    // same pointer on every call, since COM compares objects by it.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite))
      *out = static_cast<IOleClientSite*>(this);
    else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite))
      *out = static_cast<IOleInPlaceSite*>(this);
    else if (IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame))
      *out = static_cast<IOleInPlaceFrame*>(this);
    else if (IsEqualIID(iid, IID_IDispatch))
      *out = static_cast<IDispatch*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local because refs_ is gone once the object deletes itself.
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (of the in-place site and of the frame)
  STDMETHODIMP GetWindow(HWND* out) override {
    if (!out) return E_POINTER;
    *out = frame_;
    return frame_ ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return frame_ ? S_OK : S_FALSE; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
    // The caller receives a counted reference to the frame interface and has to release it.
    if (frame) {
      *frame = this;
      AddRef();
    }
    if (document) *document = nullptr;
    if (position) *position = rect_;
    // The clip is the whole client area, not the player's own position, so a player larger than
    // the frame is cut at the frame's edge.
    if (clip) *clip = frame_ ? ClientOf(frame_) : rect_;
    if (info) {
      info->fMDIApp = FALSE;
      info->hwndFrame = frame_ ? GetAncestor(frame_, GA_ROOT) : nullptr;
      info->haccel = nullptr;
      info->cAccelEntries = 0;
    }
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow, IOleInPlaceFrame: no tool space, menus or status line to share.
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return OLE_E_INVALIDRECT; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  // S_FALSE tells the control that the key was not used here.
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IDispatch: the ambient properties; the player runs in user mode.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
    // User mode is the one ambient property answered; for other ids the control is told that no
    // such member exists.
    if (id == DISPID_AMBIENT_USERMODE && (flags & DISPATCH_PROPERTYGET) && result) {
      VariantInit(result);
      result->vt = VT_BOOL;
      result->boolVal = VARIANT_TRUE;
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  // Private, so that the object can end only through Release, never by a direct delete or on the
  // stack.
  ~PlayerSite() = default;
  // Starts at one for the creator; ~Player gives that reference back.
  LONG refs_ = 1;
  HWND frame_;
  RECT rect_;
};

template <typename T>
void ReleaseOf(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// A property put must pass its value as the named argument DISPID_PROPERTYPUT. The variant stays
// the caller's, who clears it if it holds memory.
HRESULT PutProperty(IDispatch* object, DISPID id, VARIANT& value) {
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value, &named, 1, 1};
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

// Looks the name up at each call, then invokes it without arguments. A name the control does not
// know ends in the lookup's error.
HRESULT CallMethod(IDispatch* object, const wchar_t* name) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
}

// The smallest design value that the view's scaling turns into `pixels` (MulDiv rounds), or
// the plain conversion when none does.
int DesignPixels(int pixels, int dpi, int design_dpi) {
  if (dpi <= 0 || design_dpi <= 0 || dpi == design_dpi) return pixels;
  // The view scales design values by MulDiv(d, dpi, design_dpi), and rounding can make the plain
  // inverse miss. With dpi 144 and design_dpi 96, 101 pixels give 67, since 100.5 rounds to 101.
  // For 100 pixels nothing fits, as 66 gives 99 and 67 gives 101, so the guess 67 is returned.
  const int guess = MulDiv(pixels, design_dpi, dpi);
  for (int d = std::max(0, guess - 2); d <= guess + 2; ++d)
    if (MulDiv(d, dpi, design_dpi) == pixels) return d;
  return guess;
}

bool Bool(const forms::FormModel& model, size_t index, const char* property, bool fallback) {
  const forms::PropertyResult r = model.GetPropertyText(index, property);
  return r.ok ? r.text == "True" : fallback;
}

}  // namespace

// One player: the control's interfaces, its site and its window.
struct MovieFrame::Player {
  IOleObject* object = nullptr;
  IOleInPlaceObject* in_place = nullptr;
  IDispatch* dispatch = nullptr;
  PlayerSite* site = nullptr;
  // Stays null when the control gives no window.
  HWND window = nullptr;
  // Negative means unknown, which Layout tests before using it.
  SIZE natural{-1, -1};  // the size the control asks for, in pixels
  bool ole = false;      // OleInitialize succeeded for it

  // The order matters: the control is deactivated and closed while its site still works, then its
  // interfaces are released, and OLE is shut down last because no COM call may follow. It also
  // runs for a half-made player, hence the null tests.
  ~Player() {
    if (in_place) in_place->InPlaceDeactivate();
    if (object) {
      object->Close(OLECLOSE_NOSAVE);
      object->SetClientSite(nullptr);
    }
    ReleaseOf(dispatch);
    ReleaseOf(in_place);
    ReleaseOf(object);
    // A control that leaves its window behind loses it with its site.
    if (window && IsWindow(window)) DestroyWindow(window);
    if (site) {
      // The control may still hold the site, so Release need not delete it; Detach keeps it from
      // handing out the frame's window afterwards.
      site->Detach();
      site->Release();
    }
    if (ole) OleUninitialize();
  }

  // The site learns the new position first, so a control that asks for its context during
  // SetObjectRects gets the current one. The window is then moved directly as well.
  void Place(const RECT& r, HWND frame) {
    if (site) site->SetRect(r);
    const RECT clip = ClientOf(frame);
    if (in_place) in_place->SetObjectRects(&r, &clip);
    if (window && IsWindow(window))
      SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
};

MovieFrame::MovieFrame(HWND frame) : frame_(frame) {}

MovieFrame::~MovieFrame() { ReleasePlayer(); }

HWND MovieFrame::PlayerWindow() const { return player_ ? player_->window : nullptr; }

void MovieFrame::ReleasePlayer() {
  player_.reset();
  // A new player starts out stopped, so Follow sends Play to it when the model says it is playing.
  playing_ = false;
}

bool MovieFrame::CreatePlayer() {
  // Built in a local: an early return destroys whatever was made so far through ~Player, and
  // player_ is set only after activation succeeded.
  auto p = std::make_unique<Player>();
  // S_FALSE, for a thread that is already initialized, counts as success too and must be matched
  // by an OleUninitialize.
  p->ole = SUCCEEDED(OleInitialize(nullptr));
  if (FAILED(CoCreateInstance(kMoviePlayerClass, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                              reinterpret_cast<void**>(&p->object))) ||
      !p->object) {
    p->object = nullptr;
    return false;
  }
  p->site = new PlayerSite(frame_);
  // The site is set before InitNew so that the control can read the ambient properties while it
  // initializes.
  p->object->SetClientSite(p->site);
  IPersistStreamInit* init = nullptr;
  if (SUCCEEDED(p->object->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&init))) && init) {
    // No saved state is loaded, so the control is told to start from its defaults.
    init->InitNew();
    init->Release();
  }
  SIZEL extent{};
  if (SUCCEEDED(p->object->GetExtent(DVASPECT_CONTENT, &extent))) {
    HDC screen = GetDC(nullptr);
    const int dpi_x = GetDeviceCaps(screen, LOGPIXELSX), dpi_y = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // OLE extents are in hundredths of a millimetre, 2540 to the inch: an extent of 5080 at 96 dpi
    // becomes 192 pixels.
    p->natural = {MulDiv(extent.cx, dpi_x, 2540), MulDiv(extent.cy, dpi_y, 2540)};
  }
  RECT r = ClientOf(frame_);
  // In-place activation is what gives the control a window inside the frame, so it comes before
  // the window is asked for.
  if (FAILED(p->object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, p->site, 0, frame_, &r))) return false;
  if (SUCCEEDED(p->object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&p->in_place))) &&
      p->in_place)
    p->in_place->GetWindow(&p->window);
  else
    p->in_place = nullptr;
  if (FAILED(p->object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&p->dispatch)))) p->dispatch = nullptr;
  player_ = std::move(p);
  return true;
}

void MovieFrame::Follow(forms::FormModel& model, size_t index, int dpi, int design_dpi) {
  if (index >= model.components.size()) return;
  const forms::ControlState& s = model.components[index].state;
  if (s.movie_loads != loads_seen_) {
    loads_seen_ = s.movie_loads;
    ReleasePlayer();
    if (!s.movie.empty()) Load(model, index, dpi, design_dpi);
  }
  if (!player_) return;
  if (s.movie.empty()) {
    if (player_->dispatch) CallMethod(player_->dispatch, L"Stop");
    ReleasePlayer();
    return;
  }
  if (s.movie_playing != playing_) {
    playing_ = s.movie_playing;
    if (player_->dispatch) CallMethod(player_->dispatch, playing_ ? L"Play" : L"Stop");
  }
}

void MovieFrame::Load(forms::FormModel& model, size_t index, int dpi, int design_dpi) {
  const forms::ControlState& s = model.components[index].state;
  bool created = CreatePlayer();
  if (!created && Bool(model, index, "AutoRegisterFlash", true)) {
    char system[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryA(system, MAX_PATH);
    if (n > 0 && n < MAX_PATH && RegisterMoviePlayer(s.player_source, system)) created = CreatePlayer();
  }
  if (!created) {
    ReleasePlayer();
    (void)model.SetPropertyText(index, "Caption", kNoPlayerCaption);
    SetWindowTextA(frame_, kNoPlayerCaption);
    return;
  }
  if (player_->dispatch) {
    VARIANT movie;
    VariantInit(&movie);
    movie.vt = VT_BSTR;
    const std::wstring path = Wide(s.movie);
    movie.bstrVal = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
    PutProperty(player_->dispatch, kMovieProperty, movie);
    VariantClear(&movie);
  }
  movie_width_ = s.movie_width;
  movie_height_ = s.movie_height;
  auto_scale_ = Bool(model, index, "AutoScale", true);
  if (Bool(model, index, "AutoSize", false) && movie_width_ >= 0 && movie_height_ >= 0) {
    // No border and no bevels: the client area is the whole window.
    SetWindowPos(frame_, nullptr, 0, 0, movie_width_, movie_height_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    (void)model.SetPropertyText(index, "Width", std::to_string(DesignPixels(movie_width_, dpi, design_dpi)));
    (void)model.SetPropertyText(index, "Height", std::to_string(DesignPixels(movie_height_, dpi, design_dpi)));
  }
  Layout();
  if (player_->dispatch) {
    VARIANT loop;
    VariantInit(&loop);
    loop.vt = VT_BOOL;
    loop.boolVal = Bool(model, index, "Loop", false) ? VARIANT_TRUE : VARIANT_FALSE;
    PutProperty(player_->dispatch, kLoopProperty, loop);
  }
  if (player_->window) SendMessageA(player_->window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
}

void MovieFrame::Layout() {
  if (!player_) return;
  RECT r = ClientOf(frame_);
  if (!auto_scale_) {
    // A client rectangle starts at 0,0, so right and bottom are its width and height. They remain
    // in use when neither the movie's nor the control's size is known.
    int w = r.right, h = r.bottom;
    if (movie_width_ >= 0 && movie_height_ >= 0) {
      // A movie of 320 by 240 gets a player of 318 by 238.
      w = movie_width_ - 2;
      h = movie_height_ - 2;
    } else if (player_->natural.cx >= 0 && player_->natural.cy >= 0) {
      w = player_->natural.cx;
      h = player_->natural.cy;
    }
    // A movie 1 pixel wide would give -1 here and is held at 0.
    r = {0, 0, std::max(0, w), std::max(0, h)};
  }
  player_->Place(r, frame_);
}

bool RegisterMoviePlayer(const std::string& source, const std::string& system_folder) {
  std::string target = system_folder;
  // "C:\Windows\System32" gets a separator, while a folder that already ends in one is not given a
  // second.
  if (!target.empty() && target.back() != '\\') target += '\\';
  target += "flash.ocx";
  // Whatever lies in the system folder under that name stays: it is registered as it is.
  if (!IsFile(target)) CopyFileA(source.c_str(), target.c_str(), TRUE);
  // Checked again because the copy's result is not looked at: what counts is that a file is there
  // now.
  if (!IsFile(target)) return false;
  // Keeps Windows from showing its own error boxes while the library loads. The mode belongs to
  // the whole process, so it is put back at once.
  const UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // With a full path this flag makes Windows look for the library's own dependencies in its folder
  // instead of the program's.
  HMODULE library = LoadLibraryExA(target.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  SetErrorMode(old_mode);
  if (!library) return false;
  using RegisterFn = HRESULT(STDAPICALLTYPE*)();
  const auto register_server = reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
  if (register_server) register_server();
  FreeLibrary(library);
  // The pointer is compared with null and not called, as its code is unloaded by now.
  return register_server != nullptr;
}

}  // namespace setup
