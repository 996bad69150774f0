// The theme configuration: titles, links and text overrides that the resource archive's theme
// folder carries.
#include <json/json.h>

#include "base/json_fields.h"
#include "base/json_file.h"
#include "base/json_lookup.h"
#include "base/text_encoding.h"
#include "launcher/core/launcher_data.h"

namespace {

constexpr const char* kOverwriteStrings = "OverwriteStrings";
constexpr const char* kTitles = "Titles";
constexpr const char* kPrivacy = "Privacy";
constexpr const char* kService = "Service";
constexpr const char* kForum = "Forum";
constexpr const char* kFaq = "FAQ";
constexpr const char* kTitleNames[] = {"title_main", "title_sub"};
constexpr const char* kForumLinkPrefix = "Forum_";
constexpr const char* kFallbackLanguage = "en";

// The value of a per-language member for the language in use, else for English; null when
// there is neither.
const Json::Value* ForLanguage(const Json::Value& member, const std::string& languageCode) {
  // A member that is present but null counts as missing, so the search goes on to English.
  for (const std::string& code : {languageCode, std::string(kFallbackLanguage)}) {
    const Json::Value* value = FindMember(member, code);
    if (value && !value->isNull()) return value;
  }
  return nullptr;
}

// A string member, "" when it is missing or not a string.
std::string TextOf(const Json::Value& node, const char* key) {
  std::string text;
  ReadStringMember(node, key, text);
  return text;
}

// The two button images of a link, when both are non-empty strings.
bool ReadLinkImages(const Json::Value& node, JumpLink& link) {
  // Both fields of `link` are overwritten even when the result is false; the callers then drop the
  // link.
  link.normalImage = TextOf(node, "NormalImage");
  link.hotImage = TextOf(node, "HotImage");
  return !link.normalImage.empty() && !link.hotImage.empty();
}

}  // namespace

// Loads the channel's theme file or, when that cannot be read, the general one. The old titles and
// links are cleared only after the text has parsed to an object, so a failed load leaves them as
// they were. String overrides handed to the hook earlier are not withdrawn here.
bool LauncherData::LoadThemeConfig() {
  if (!hooks_.readResourceFile) return false;
  std::string text;
  if (!hooks_.readResourceFile(kChannelThemeConfigName, text) && !hooks_.readResourceFile(kThemeConfigName, text)) {
    return false;
  }
  Json::Value root;
  std::string errors;
  if (!ParseJson(text, root, errors) || !root.isObject()) return false;
  titles.clear();
  namedLinks.clear();
  jumpLinks.clear();
  ApplyThemeConfig(root, Settings().languageCode);
  return true;
}

// Each section is optional and is looked up by name at any depth. `member` is reused for every
// lookup, so a pointer that ForLanguage returned must not be used after the next one.
void LauncherData::ApplyThemeConfig(const Json::Value& root, const std::string& languageCode) {
  Json::Value member;
  if (FindMemberRecursive(root, kOverwriteStrings, member) && member.isArray() && hooks_.setStringOverride) {
    for (const Json::Value& entry : member) {
      std::string key;
      std::string value;
      // An entry counts only when both its key and its value are strings; others are passed over
      // without ending the loop.
      if (ReadStringMember(entry, "key", key) && ReadStringMember(entry, "value", value)) {
        hooks_.setStringOverride(WideFromMultiByte(key, kUtf8CodePage), WideFromMultiByte(value, kUtf8CodePage));
      }
    }
  }

  if (FindMemberRecursive(root, kTitles, member)) {
    if (const Json::Value* texts = ForLanguage(member, languageCode)) {
      for (const char* name : kTitleNames) {
        std::string title;
        // A title the file lacks gets no entry in `titles`, rather than an empty one.
        if (ReadStringMember(*texts, name, title)) titles[name] = WideFromMultiByte(title, kUtf8CodePage);
      }
    }
  }

  for (const char* page : {kPrivacy, kService}) {
    if (!FindMemberRecursive(root, page, member)) continue;
    const Json::Value* url = ForLanguage(member, languageCode);
    // The section's name is also the key under which the link is found later.
    if (url && url->isString()) namedLinks[page] = url->asString();
  }

  if (FindMemberRecursive(root, kForum, member)) {
    const Json::Value* forums = ForLanguage(member, languageCode);
    if (forums && forums->isArray()) {
      for (const Json::Value& forum : *forums) {
        JumpLink link;
        std::string name;
        // A forum without a name or without both images gets no button. A missing tooltip or
        // address does not drop it; that text is just empty.
        if (!ReadStringMember(forum, "name", name) || !ReadLinkImages(forum, link)) continue;
        link.tooltip = TextOf(forum, "Tooltips");
        // A forum named "News" becomes "Forum_News", both as the button's name and as the key of
        // its address. Of two forums with the same name both buttons stay, and the later address
        // replaces the earlier one.
        link.name = kForumLinkPrefix + name;
        // Must come before the push, which moves `link` and its name away.
        namedLinks[link.name] = TextOf(forum, "url");
        jumpLinks.push_back(std::move(link));
      }
    }
  }

  if (FindMemberRecursive(root, kFaq, member)) {
    JumpLink link;
    const Json::Value* faq = ForLanguage(member, languageCode);
    // The images come from the section itself and serve all languages; the tooltip and the address
    // come from the language's own object.
    if (ReadLinkImages(member, link) && faq && faq->isObject()) {
      link.tooltip = TextOf(*faq, "Tooltips");
      link.name = kFaq;
      namedLinks[link.name] = TextOf(*faq, "url");
      jumpLinks.push_back(std::move(link));
    }
  }
}
