/*
 * Sends one set of reports in a fixed order: detail, attribution, UI click, launcher step; the
 * last two share the same action.
 */
#include "launcher/windows/game_reports.h"

#include "launcher/core/launcher_data.h"

void SendGameButtonReports(LauncherData& model, const GameButtonReports& reports) {
  model.ReportLauncherDetail(reports.detailId, "", "", "");
  model.ReportAttribution(reports.attributionEvent, "", "", "");
  model.ReportUiClick("click_button", reports.action);
  model.ReportLauncherStep("", "", "", "", reports.action, false);
}
