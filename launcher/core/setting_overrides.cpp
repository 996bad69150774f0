/*
 * Fills the caller's overrides from parsed JSON one member at a time, so a member that is ignored
 * does not stop the ones after it.
 */
#include "launcher/core/setting_overrides.h"

#include "base/json_fields.h"
#include "base/json_file.h"

namespace {

// A list of another type than text is not an address list: it is ignored whole.
void ReadUrlList(const Json::Value& root, const char* key, std::vector<std::string>& urls) {
  const Json::Value* member = FindMember(root, key);
  // Read into a separate list first, so a refused list adds nothing to urls; an accepted one goes
  // after the entries already there, and reading twice into the same overrides repeats them.
  std::vector<std::string> read;
  if (member && ReadStringList(*member, read)) urls.insert(urls.end(), read.begin(), read.end());
}

}  // namespace

void SettingOverridesFromJson(const Json::Value& root, SettingOverrides& overrides) {
  ReadStringMember(root, "GateKey", overrides.GateKey);
  ReadUrlList(root, "GateURLs", overrides.GateURLs);
  ReadBoolMember(root, "QaGate", overrides.QaGate);
  ReadUrlList(root, "DlcURLs", overrides.DlcURLs);
  ReadStringMember(root, "ActivityURL", overrides.ActivityURL);
  ReadInt32Member(root, "RefreshInterval", overrides.RefreshInterval);
  ReadInt32Member(root, "UpdateInterval", overrides.UpdateInterval);
  ReadStringMember(root, "TrackURL", overrides.TrackURL);
  ReadBoolMember(root, "DisableAutoEnterGame", overrides.DisableAutoEnterGame);
}
