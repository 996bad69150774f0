/*
 * Keeps two pango contexts per thread, one per base direction, created on first use and then
 * reused. SharedPangoContext picks the slot, and Refreshed compares the slot's generation with
 * FontGeneration() before handing the context out.
 */
#include "platform/gdi/pango_context.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "platform/gdi/gdi_objects.h"

namespace platform::gdi {
namespace {

struct ThreadContext {
  PangoContext* context = nullptr;
  int generation = 0;
};

PangoContext* Refreshed(ThreadContext& slot, PangoDirection base) {
  if (!slot.context) {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    slot.context = pango_font_map_create_context(map);
    pango_context_set_base_dir(slot.context, base);
    slot.generation = FontGeneration();
  }
  // Each slot records its own generation, so refreshing one direction leaves the other to catch up
  // on its next use. The font map is told first, then the context that draws its fonts from it.
  if (slot.generation != FontGeneration()) {
    slot.generation = FontGeneration();
    PangoFontMap* map = pango_context_get_font_map(slot.context);
    if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
    pango_context_changed(slot.context);
  }
  return slot.context;
}

}  // namespace

PangoContext* SharedPangoContext(PangoDirection base) {
  static thread_local ThreadContext leftToRight;
  static thread_local ThreadContext rightToLeft;
  return base == PANGO_DIRECTION_RTL ? Refreshed(rightToLeft, PANGO_DIRECTION_RTL)
                                     : Refreshed(leftToRight, PANGO_DIRECTION_LTR);
}

}  // namespace platform::gdi
