/*
 * COM site object for the hosted browser control. One heap object answers QueryInterface for the
 * client site, in-place site, in-place frame and IDispatch, with a single reference count and host
 * window handle. The expected sequence is: CreateControl to instantiate the control and attach
 * this site, then ShowControl and ActivateControlUi, SetControlBounds on resize, and CloseControl
 * before the final Release. Most site methods return fixed success or not-implemented codes;
 * GetWindow and GetWindowContext supply the host window and the in-place context.
 */
#include "html/win32/browser_site.h"

namespace zeq::html {

namespace {

using os::com::SameId;

// Raised by the constructor and lowered by the destructor; read through LiveCount.
long gLiveSites = 0;

constexpr LONG kVerbShow = -1;             // OLEIVERB_SHOW
constexpr LONG kVerbUiActivate = -4;       // OLEIVERB_UIACTIVATE
constexpr LONG kVerbInPlaceActivate = -5;  // OLEIVERB_INPLACEACTIVATE

}  // namespace

BrowserSite::BrowserSite(HWND hostWindow) : hostWindow_(hostWindow) {
  ++gLiveSites;
}

BrowserSite::~BrowserSite() {
  // Drops the reference CreateControl kept when CloseControl never ran.
  if (control_ != nullptr) control_->Release();
  --gLiveSites;
}

long BrowserSite::LiveCount() {
  return gLiveSites;
}

STDMETHODIMP BrowserSite::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  // IUnknown is answered through the IOleClientSite base, so every identity query returns the same
  // pointer.
  if (SameId(iid, os::com::kIOleClientSite) || SameId(iid, os::com::kIUnknown)) {
    *out = static_cast<IOleClientSite*>(this);
  } else if (SameId(iid, os::com::kIOleInPlaceSite)) {
    *out = static_cast<IOleInPlaceSite*>(this);
  } else if (SameId(iid, os::com::kIOleInPlaceFrame)) {
    *out = static_cast<IOleInPlaceFrame*>(this);
  } else if (SameId(iid, os::com::kIDispatch)) {
    *out = static_cast<IDispatch*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Each successful query adds a reference that the caller must release.
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) BrowserSite::AddRef() {
  return static_cast<ULONG>(++references_);
}

STDMETHODIMP_(ULONG) BrowserSite::Release() {
  // Deletion happens on the transition to zero. The destructor is private, so Release is the only
  // way to free a site.
  LONG left = --references_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

STDMETHODIMP BrowserSite::SaveObject() {
  return E_NOTIMPL;
}
STDMETHODIMP BrowserSite::GetMoniker(DWORD, DWORD, IMoniker**) {
  return E_NOTIMPL;
}
STDMETHODIMP BrowserSite::GetContainer(IOleContainer**) {
  return E_NOINTERFACE;
}
STDMETHODIMP BrowserSite::ShowObject() {
  return S_OK;
}
STDMETHODIMP BrowserSite::OnShowWindow(BOOL) {
  return S_OK;
}
STDMETHODIMP BrowserSite::RequestNewObjectLayout() {
  return E_NOTIMPL;
}

STDMETHODIMP BrowserSite::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  // A host window already destroyed yields S_FALSE and leaves *window untouched.
  if (!IsWindow(hostWindow_)) return S_FALSE;
  *window = hostWindow_;
  return S_OK;
}
STDMETHODIMP BrowserSite::ContextSensitiveHelp(BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP BrowserSite::CanInPlaceActivate() {
  return S_OK;
}
STDMETHODIMP BrowserSite::OnInPlaceActivate() {
  return S_OK;
}
STDMETHODIMP BrowserSite::OnUIActivate() {
  return S_OK;
}

STDMETHODIMP BrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                           LPRECT position, LPRECT clip,
                                           LPOLEINPLACEFRAMEINFO info) {
  if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr ||
      info == nullptr) {
    return E_POINTER;
  }
  *frame = static_cast<IOleInPlaceFrame*>(this);
  // The frame handed out is this object, with its own reference for the caller. No separate
  // document window is offered.
  AddRef();
  *document = nullptr;
  RECT client = {0, 0, 0, 0};
  GetClientRect(hostWindow_, &client);
  *position = {0, 0, client.right - client.left, client.bottom - client.top};
  CopyRect(clip, position);
  info->cb = sizeof(OLEINPLACEFRAMEINFO);
  info->fMDIApp = FALSE;
  info->hwndFrame = hostWindow_;
  // No accelerator table is shared with the control.
  info->haccel = nullptr;
  info->cAccelEntries = 0;
  return S_OK;
}

STDMETHODIMP BrowserSite::Scroll(SIZE) {
  return E_NOTIMPL;
}
STDMETHODIMP BrowserSite::OnUIDeactivate(BOOL) {
  return E_NOTIMPL;
}
STDMETHODIMP BrowserSite::OnInPlaceDeactivate() {
  return S_OK;
}
STDMETHODIMP BrowserSite::DiscardUndoState() {
  return E_NOTIMPL;
}
STDMETHODIMP BrowserSite::DeactivateAndUndo() {
  return E_NOTIMPL;
}
STDMETHODIMP BrowserSite::OnPosRectChange(LPCRECT) {
  return S_OK;
}

STDMETHODIMP BrowserSite::GetBorder(LPRECT) {
  return E_NOTIMPL;
}
STDMETHODIMP BrowserSite::RequestBorderSpace(LPCBORDERWIDTHS) {
  return E_NOTIMPL;
}
STDMETHODIMP BrowserSite::SetBorderSpace(LPCBORDERWIDTHS) {
  return E_NOTIMPL;
}
STDMETHODIMP BrowserSite::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) {
  return E_NOTIMPL;
}

STDMETHODIMP BrowserSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) {
  return E_NOTIMPL;
}
STDMETHODIMP BrowserSite::SetMenu(HMENU, HOLEMENU, HWND) {
  return E_NOTIMPL;
}
STDMETHODIMP BrowserSite::RemoveMenus(HMENU) {
  return E_NOTIMPL;
}
STDMETHODIMP BrowserSite::SetStatusText(LPCOLESTR) {
  return S_OK;
}
STDMETHODIMP BrowserSite::EnableModeless(BOOL) {
  return E_NOTIMPL;
}
STDMETHODIMP BrowserSite::TranslateAccelerator(LPMSG, WORD) {
  return S_OK;
}

STDMETHODIMP BrowserSite::GetTypeInfoCount(UINT*) {
  return E_NOTIMPL;
}
STDMETHODIMP BrowserSite::GetTypeInfo(UINT, LCID, ITypeInfo**) {
  return E_NOTIMPL;
}
STDMETHODIMP BrowserSite::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
  // Every name is unknown: ids[0] is set to DISPID_UNKNOWN alongside the error, and Invoke rejects
  // every member.
  if (ids != nullptr && count > 0) ids[0] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}
STDMETHODIMP BrowserSite::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                 UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

void BrowserSite::CreateControl(const wchar_t* className) {
  CLSID id;
  // Both a braced class id and a program id go through CLSIDFromString. A failure here leaves any
  // existing control in place.
  if (FAILED(CLSIDFromString(const_cast<LPOLESTR>(className), &id))) return;
  IUnknown* control = nullptr;
  // Only the IUnknown reference is kept; other interfaces are queried from it when needed.
  if (FAILED(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              os::com::kIUnknown, reinterpret_cast<void**>(&control))) ||
      control == nullptr) {
    return;
  }
  // The previous control is released only after the new one exists, so a failed creation keeps the
  // old one.
  if (control_ != nullptr) control_->Release();
  control_ = control;
  IOleObject* object = nullptr;
  if (SUCCEEDED(
          control_->QueryInterface(os::com::kIOleObject, reinterpret_cast<void**>(&object)))) {
    // The control holds this site from here until CloseControl passes null.
    object->SetClientSite(static_cast<IOleClientSite*>(this));
    object->Release();
  }
  IPersistStreamInit* persist = nullptr;
  if (SUCCEEDED(control_->QueryInterface(os::com::kIPersistStreamInit,
                                         reinterpret_cast<void**>(&persist)))) {
    persist->InitNew();
    persist->Release();
  }
}

void BrowserSite::DoVerb(LONG verb) {
  IOleObject* object = nullptr;
  // DoVerb does not check control_ itself; both callers return early without a control.
  if (FAILED(control_->QueryInterface(os::com::kIOleObject, reinterpret_cast<void**>(&object)))) {
    return;
  }
  // Verbs use bounds_ as the position rectangle, so SetControlBounds before showing decides where
  // the control appears. Until then it is all zeros.
  object->DoVerb(verb, nullptr, static_cast<IOleClientSite*>(this), 0, hostWindow_, &bounds_);
  object->Release();
}

void BrowserSite::ShowControl() {
  if (control_ == nullptr) return;
  DoVerb(kVerbInPlaceActivate);
  DoVerb(kVerbShow);
}

void BrowserSite::ActivateControlUi() {
  if (control_ == nullptr) return;
  DoVerb(kVerbUiActivate);
}

void BrowserSite::SetControlBounds(LONG left, LONG top, LONG right, LONG bottom) {
  // Bounds are stored even without a control, so a later ShowControl uses them.
  bounds_ = {left, top, right, bottom};
  if (control_ == nullptr) return;
  IOleInPlaceObject* inPlace = nullptr;
  if (SUCCEEDED(control_->QueryInterface(os::com::kIOleInPlaceObject,
                                         reinterpret_cast<void**>(&inPlace)))) {
    // Position and clip are the same rectangle.
    inPlace->SetObjectRects(&bounds_, &bounds_);
    inPlace->Release();
  }
}

void BrowserSite::CloseControl() {
  if (control_ == nullptr) return;
  IOleObject* object = nullptr;
  if (SUCCEEDED(
          control_->QueryInterface(os::com::kIOleObject, reinterpret_cast<void**>(&object)))) {
    // Closes without saving, then detaches the site so the control drops its hold on this object.
    object->Close(OLECLOSE_NOSAVE);
    object->SetClientSite(nullptr);
    object->Release();
  }
  IOleInPlaceObject* inPlace = nullptr;
  if (SUCCEEDED(control_->QueryInterface(os::com::kIOleInPlaceObject,
                                         reinterpret_cast<void**>(&inPlace)))) {
    // UI deactivation comes before in-place deactivation.
    inPlace->UIDeactivate();
    inPlace->InPlaceDeactivate();
    inPlace->Release();
  }
  // Forgotten before the release: the control's last release may call back.
  IUnknown* control = control_;
  // While the release runs, reentrant calls find no control and return early.
  control_ = nullptr;
  control->Release();
}

IUnknown* BrowserSite::GetControl() {
  // The caller owns the added reference and must release it.
  if (control_ != nullptr) control_->AddRef();
  return control_;
}

}  // namespace zeq::html
