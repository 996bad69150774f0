/*
 * Translates the event names of layout files into event kinds by searching a fixed table from the
 * top. A name that is not in the table, the empty one included, gives EventKind::None, so callers
 * can tell an unknown event from a known one.
 */
#include "ui/core/event_args.h"

namespace ui {

namespace {

struct NamedKind {
  const wchar_t* name;
  EventKind kind;
};

// Only the kinds listed here can be named in a layout file; Click and TextChange, for example,
// have no entry. Names are lower case and must match exactly, so "KeyDown" is not found.
const NamedKind kLayoutNames[] = {
    {L"all", EventKind::All},
    {L"keydown", EventKind::KeyDown},
    {L"keyup", EventKind::KeyUp},
    {L"char", EventKind::Char},
    {L"syskey", EventKind::SysKey},
    {L"mousemove", EventKind::MouseMove},
    {L"mouseenter", EventKind::MouseEnter},
    {L"mouseleave", EventKind::MouseLeave},
    {L"mousehover", EventKind::MouseHover},
    {L"buttondown", EventKind::ButtonDown},
    {L"buttonup", EventKind::ButtonUp},
    {L"rbuttondown", EventKind::RButtonDown},
    {L"doubleclick", EventKind::DoubleClick},
    {L"menu", EventKind::Menu},
    {L"scrollwheel", EventKind::ScrollWheel},
    {L"setfocus", EventKind::SetFocus},
    {L"killfocus", EventKind::KillFocus},
    {L"windowclose", EventKind::WindowClose},
    {L"setcursor", EventKind::SetCursor},
    {L"select", EventKind::Select},
    {L"unselect", EventKind::Unselect},
    {L"return", EventKind::Return},
    {L"tab", EventKind::Tab},
    {L"scrollchange", EventKind::ScrollChange},
    {L"valuechange", EventKind::ValueChange},
};

}  // namespace

EventKind ParseEventKind(const std::wstring& name) {
  for (const NamedKind& known : kLayoutNames) {
    if (name == known.name) return known.kind;
  }
  return EventKind::None;
}

}  // namespace ui
