// ui::Control: everything a visible, interactive element of a window needs on top of the tree
// node: tooltip, cursor, user data, enabling, mouse and keyboard acceptance, focus and capture
// flags, margin, alpha, border, background colour and image, state colours and images, event
// handling, the attributes layout files configure it by, painting, images and fades.
//
// Every control class keeps these virtual operations in this order (slots 13 to 72 after the
// tree node's 0 to 12) and appends its own after slot 72. UI thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ui/core/control_animator.h"
#include "ui/core/event_handlers.h"
#include "ui/core/placeholder.h"
#include "ui/core/state_images.h"

namespace ui {

class Control;

// Free-form data an application hangs on a control.
class UserData {
 public:
  virtual ~UserData() = default;
};

// FindMatching: a visitor gets each control and the caller's data and returns a non-null
// control to end the search with it.
using FindControlProc = Control* (*)(Control* control, void* data);
inline constexpr uint32_t kFindVisible = 0x1;
inline constexpr uint32_t kFindEnabled = 0x2;
inline constexpr uint32_t kFindHitTest = 0x4;      // data points at a POINT
inline constexpr uint32_t kFindTopFirst = 0x8;     // containers visit their last child first
inline constexpr uint32_t kFindMeFirst = 0x80000000;  // containers visit themselves first

// The cursor kinds of "cursortype".
inline constexpr int32_t kCursorArrow = 0;
inline constexpr int32_t kCursorHand = 1;
inline constexpr int32_t kCursorIBeam = 2;

class Control : public PlaceHolder {
 public:
  Control();
  ~Control() override;

  /* 6 */ SIZE MeasureSize(SIZE available) override;
  /* 7 */ RECT GetPosition(bool includeShadow = true) const override;
  /* 8 */ void SetPosition(const RECT& rect) override;

  /* 13 */ virtual ImageRef* SizingImage();
  /* 14 */ virtual int32_t CursorKind() const;
  /* 15 */ virtual std::wstring TooltipText() const;
  /* 16 */ virtual std::string TooltipTextUtf8() const;
  /* 17 */ virtual void SetTooltipText(const std::wstring& text);
  /* 18 */ virtual void SetTooltipTextUtf8(const std::string& text);
  /* 19 */ virtual void SetTooltipTextId(const std::wstring& id);
  /* 20 */ virtual void SetTooltipTextIdUtf8(const std::string& id);
  /* 21 */ virtual void SetTooltipWidth(int32_t width);
  /* 22 */ virtual int32_t TooltipWidth() const;
  /* 23 */ virtual bool UsesContextMenu() const;
  /* 24 */ virtual void SetUsesContextMenu(bool uses);
  /* 25 */ virtual std::wstring DataId() const;
  /* 26 */ virtual std::string DataIdUtf8() const;
  /* 27 */ virtual void SetDataId(const std::wstring& id);
  /* 28 */ virtual void SetDataIdUtf8(const std::string& id);
  /* 29 */ virtual UserData* GetUserData() const;
  /* 30 */ virtual void SetUserData(std::unique_ptr<UserData> data);
  /* 31 */ virtual void SetVisibleAnimated(bool visible);
  /* 32 */ virtual void SetInternalVisible(bool visible);
  /* 33 */ virtual void SetVisible(bool visible);
  /* 34 */ virtual bool IsEnabled() const;
  /* 35 */ virtual void SetEnabled(bool enabled);
  /* 36 */ virtual bool AcceptsMouse() const;
  /* 37 */ virtual void SetAcceptsMouse(bool accepts);
  /* 38 */ virtual bool AcceptsKeyboard() const;
  /* 39 */ virtual void SetAcceptsKeyboard(bool accepts);
  /* 40 */ virtual bool HasFocus() const;
  /* 41 */ virtual void RequestFocus();
  /* 42 */ virtual bool AcceptsTabFocus() const;
  /* 43 */ virtual bool HasMouseCapture() const;
  /* 44 */ virtual void SetMouseCapture(bool captured);
  /* 45 */ virtual bool CanActivate() const;
  /* 46 */ virtual void Activate();
  /* 47 */ virtual void Deactivate();
  /* 48 */ virtual Control* FindMatching(FindControlProc visitor, void* data, uint32_t flags, POINT offset = {0, 0});
  /* 49 */ virtual RECT Margin() const;
  /* 50 */ virtual void SetMargin(const RECT& margin, bool scale = true);
  /* 51 */ virtual SIZE MeasureText(SIZE available, bool& needsMeasureAgain);
  /* 52 */ virtual bool ContainsPoint(POINT point) const;
  /* 53 */ virtual void DispatchEvent(EventArgs& event);
  /* 54 */ virtual bool HasHotLook() const;
  /* 55 */ virtual void ApplyAttribute(const std::wstring& name, const std::wstring& value);
  /* 56 */ virtual void PaintLayer(IRenderContext* context, const RECT& dirty);
  /* 57 */ virtual void Paint(IRenderContext* context, const RECT& dirty);
  /* 58 */ virtual void PaintChildren(IRenderContext* context, const RECT& dirty);
  /* 59 */ virtual void PreloadBkImage();
  /* 60 */ virtual void ReleaseBkImage();
  /* 61 */ virtual void ClearImageCache();
  /* 62 */ virtual void HandleEvent(EventArgs& event);
  /* 63 */ virtual bool OnMouseEnter(EventArgs& event);
  /* 64 */ virtual bool OnMouseLeave(EventArgs& event);
  /* 65 */ virtual bool OnButtonDown(EventArgs& event);
  /* 66 */ virtual bool OnButtonUp(EventArgs& event);
  /* 67 */ virtual void PaintBkColor(IRenderContext* context);
  /* 68 */ virtual void PaintBkImage(IRenderContext* context);
  /* 69 */ virtual void PaintStateColor(IRenderContext* context);
  /* 70 */ virtual void PaintStateImage(IRenderContext* context);
  /* 71 */ virtual void PaintText(IRenderContext* context);
  /* 72 */ virtual void PaintBorder(IRenderContext* context);

  // Events.
  void AttachEvent(EventKind kind, EventHandlerFn handler);
  void AttachLayoutEvent(EventKind kind, EventHandlerFn handler);
  // Builds the event (sender this control; a point of (0, 0) means the window's last mouse
  // point) and dispatches it.
  void RaiseEvent(EventKind kind, WPARAM wParam = 0, LPARAM lParam = 0, uint16_t keyChar = 0,
                  POINT point = {0, 0}, float pressure = 0);

  // Attributes.
  void ApplyClassNames(const std::wstring& names);
  void ApplyAttributeString(const std::wstring& text);
  bool ApplyAttributesToReceiver(const std::wstring& receiver, const std::wstring& attributes, EventArgs* event);
  void SetChannelFilter(const std::wstring& channels);

  // Looks and frame callbacks of the fades; each stores the value and invalidates.
  void SetBorderRound(SIZE round);
  void SetAlpha(int32_t value);
  void SetHotAlpha(int32_t value);
  void SetInOutOffsetX(int32_t value);
  void SetInOutOffsetY(int32_t value);
  void SetRenderOffset(POINT offset, bool scale = true);
  void SetStateColor(ControlState state, const std::wstring& name);
  void SetBkColor(const std::wstring& name);
  void SetState(ControlState state) { this->state = state; }

  // Painting and images.
  bool DrawImage(IRenderContext* context, ImageRef& image, const std::wstring& modify = L"", int32_t fade = -1);
  // Whether the control is mirrored now (its flag is set and the interface reads right to left).
  bool IsMirrored() const;
  IRenderContext* CacheRenderContext();
  void SetBkImage(const std::wstring& text);
  void EnsureImageLoaded(ImageRef& image);
  void PlayGif();
  void StopGif(int32_t frame);
  void OnGifFinished();

  EventHandlerMap layoutHandlers;
  EventHandlerMap handlers;
  std::unique_ptr<UserData> userData;
  bool usesContextMenu = false;
  bool enabled = true;
  bool acceptsMouse = true;
  bool acceptsKeyboard = true;
  bool focused = false;
  bool mouseCaptured = false;
  bool raisingResize = false;
  bool noFocus = false;
  bool clipToPosition = true;
  bool gifAutoPlay = true;
  bool receivesPointer = true;
  bool buttonUpOnKillFocus = false;
  bool adaptBkImageToLanguage = false;
  // Set by check boxes and options, whose mark stands at the start of their text: in a
  // right-to-left interface their image destinations and text padding are mirrored left for
  // right within the control, so the mark stands right of the text.
  bool mirroredForRightToLeft = false;
  int32_t borderSize = 0;
  int32_t tooltipWidth = 300;
  int32_t alpha = 255;
  int32_t hotAlpha = 0;
  SIZE measuredSize = {0, 0};
  POINT renderOffset = {0, 0};
  SIZE borderRound = {0, 0};
  RECT margin = {0, 0, 0, 0};
  RECT paintRect = {0, 0, 0, 0};
  RECT sideBorderSizes = {0, 0, 0, 0};
  int32_t cursorType = kCursorArrow;
  ControlState state = ControlState::Normal;
  std::wstring tooltipText;
  std::wstring tooltipTextId;
  std::wstring dataId;
  std::wstring bkColor;
  StateColorSet stateColors;
  ImageRef bkImage;
  StateImageGroups stateImages;
  std::wstring borderColor;
  zbase::WeakCallbackFlag gifTimerFlag;
  ControlAnimator animator;
  std::wstring channels = L"AppStore";

 private:
  // Stops an animated background image where it is (playing flag cleared, timer cancelled).
  void StopGifPlayback();
  void PaintThroughOwnContext(IRenderContext* context, const RECT& dirty, const RECT& visible, bool keep);
  void BubbleToParent(EventArgs& event);
  bool IsOnHoverChain() const;
};

// Visitors of FindMatching.
// The control when its name is not empty and equals the wide text `data` points at, without
// regard to case.
Control* MatchNameVisitor(Control* control, void* data);
// The control when its name equals the wide text exactly.
Control* ExactNameVisitor(Control* control, void* data);

}  // namespace ui
