#include "platform/gdi/pango_context.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "platform/gdi/gdi_objects.h"

namespace platform::gdi {

PangoContext* SharedPangoContext() {
  static thread_local PangoContext* context = [] {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* created = pango_font_map_create_context(map);
    pango_context_set_base_dir(created, PANGO_DIRECTION_LTR);
    return created;
  }();
  static thread_local int generation = FontGeneration();
  if (generation != FontGeneration()) {
    generation = FontGeneration();
    PangoFontMap* map = pango_context_get_font_map(context);
    if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
    pango_context_changed(context);
  }
  return context;
}

}  // namespace platform::gdi
