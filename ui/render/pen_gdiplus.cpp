/*
 * Wraps one GDI+ pen whose setters and getters go straight to the Gdip calls on pen_. Each status
 * passes through Record, so a failure stays readable in LastStatus until another one replaces it.
 * Getters preset their result, and that preset is what the caller receives when GDI+ fails.
 */
#include "ui/render/pen_gdiplus.h"

namespace ui {

using namespace Gdiplus::DllExports;

Pen_GdiPlus::Pen_GdiPlus(DWORD color, int width) : IPen(color) {
  Record(GdipCreatePen1(color, static_cast<Gdiplus::REAL>(width), Gdiplus::UnitWorld, &pen_));
}

Pen_GdiPlus::~Pen_GdiPlus() {
  if (pen_) GdipDeletePen(pen_);
}

// The colour goes along separately because the base class keeps its own copy. If cloning fails,
// the new pen holds null and the failure is recorded here, on the source.
std::unique_ptr<IPen> Pen_GdiPlus::Clone() const {
  Gdiplus::GpPen* copy = nullptr;
  Record(GdipClonePen(pen_, &copy));
  return std::unique_ptr<IPen>(new Pen_GdiPlus(color_, copy));
}

void Pen_GdiPlus::SetWidth(int width) { Record(GdipSetPenWidth(pen_, static_cast<Gdiplus::REAL>(width))); }

// GDI+ stores the width as a float; the cast drops any fraction.
int Pen_GdiPlus::GetWidth() const {
  Gdiplus::REAL width = 0;
  Record(GdipGetPenWidth(pen_, &width));
  return static_cast<int>(width);
}

void Pen_GdiPlus::SetColor(DWORD color) {
  // Keeps the base class's colour in step with the GDI+ pen, since Clone passes color_ to the
  // copy.
  color_ = color;
  Record(GdipSetPenColor(pen_, color));
}

void Pen_GdiPlus::SetStartCap(Gdiplus::LineCap cap) { Record(GdipSetPenStartCap(pen_, cap)); }
void Pen_GdiPlus::SetEndCap(Gdiplus::LineCap cap) { Record(GdipSetPenEndCap(pen_, cap)); }
void Pen_GdiPlus::SetDashCap(Gdiplus::DashCap cap) { Record(GdipSetPenDashCap197819(pen_, cap)); }

Gdiplus::LineCap Pen_GdiPlus::GetStartCap() const {
  Gdiplus::LineCap cap = Gdiplus::LineCapFlat;
  Record(GdipGetPenStartCap(pen_, &cap));
  return cap;
}

Gdiplus::LineCap Pen_GdiPlus::GetEndCap() const {
  Gdiplus::LineCap cap = Gdiplus::LineCapFlat;
  Record(GdipGetPenEndCap(pen_, &cap));
  return cap;
}

Gdiplus::DashCap Pen_GdiPlus::GetDashCap() const {
  Gdiplus::DashCap cap = Gdiplus::DashCapFlat;
  Record(GdipGetPenDashCap197819(pen_, &cap));
  return cap;
}

void Pen_GdiPlus::SetLineJoin(Gdiplus::LineJoin join) { Record(GdipSetPenLineJoin(pen_, join)); }

Gdiplus::LineJoin Pen_GdiPlus::GetLineJoin() const {
  Gdiplus::LineJoin join = Gdiplus::LineJoinMiter;
  Record(GdipGetPenLineJoin(pen_, &join));
  return join;
}

void Pen_GdiPlus::SetDashStyle(Gdiplus::DashStyle style) { Record(GdipSetPenDashStyle(pen_, style)); }

Gdiplus::DashStyle Pen_GdiPlus::GetDashStyle() const {
  Gdiplus::DashStyle style = Gdiplus::DashStyleSolid;
  Record(GdipGetPenDashStyle(pen_, &style));
  return style;
}

}  // namespace ui
