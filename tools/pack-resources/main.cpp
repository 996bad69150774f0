// pack-resources SOURCE_DIR PREFIX OUTPUT
//
// Writes OUTPUT, the resource archive the launcher carries: a zip of everything under SOURCE_DIR,
// each entry named PREFIX "/" and its path below SOURCE_DIR with "/" separators, every folder
// present as a directory entry ("resources/", "resources/lang/", ...). The archive is
// reproducible: entries in byte-wise name order, one fixed timestamp, fixed attributes, files
// deflated at the best level and folders stored, so the same files always give the same bytes.
//
// Exit status: 0 done, 1 failed (OUTPUT is then left as it was), 2 wrong usage.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// 2024-01-01 00:00:00 as a DOS date (high word) and time (low word).
constexpr uLong kFixedDosDateTime = static_cast<uLong>((44 << 9) | (1 << 5) | 1) << 16;
// DOS attribute bits; the archive says its host is MS-DOS.
constexpr uLong kDirectoryAttributes = 0x10;
constexpr uLong kFileAttributes = 0x20;

struct Item {
  std::string entry;  // the entry name
  fs::path source;    // empty for a folder
};

bool ReadFile(const fs::path& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Every folder and file below `root`, named for the archive, in byte-wise name order.
bool CollectItems(const fs::path& root, const std::string& prefix, std::vector<Item>* items) {
  items->push_back({prefix + "/", {}});
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const std::string relative = it->path().lexically_relative(root).generic_string();
    if (it->is_directory()) {
      items->push_back({prefix + "/" + relative + "/", {}});
    } else if (it->is_regular_file()) {
      items->push_back({prefix + "/" + relative, it->path()});
    }
  }
  if (error) {
    std::fprintf(stderr, "pack-resources: cannot list %s: %s\n", root.c_str(), error.message().c_str());
    return false;
  }
  std::sort(items->begin(), items->end(), [](const Item& a, const Item& b) { return a.entry < b.entry; });
  return true;
}

bool AddItem(zipFile archive, const Item& item) {
  std::string bytes;
  if (!item.source.empty() && !ReadFile(item.source, &bytes)) {
    std::fprintf(stderr, "pack-resources: cannot read %s\n", item.source.c_str());
    return false;
  }
  zip_fileinfo info{};
  info.dosDate = kFixedDosDateTime;
  info.external_fa = item.source.empty() ? kDirectoryAttributes : kFileAttributes;
  const int method = item.source.empty() ? 0 : Z_DEFLATED;
  const int level = item.source.empty() ? 0 : Z_BEST_COMPRESSION;
  if (zipOpenNewFileInZip64(archive, item.entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0) !=
          ZIP_OK ||
      (!bytes.empty() && zipWriteInFileInZip(archive, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK) ||
      zipCloseFileInZip(archive) != ZIP_OK) {
    std::fprintf(stderr, "pack-resources: cannot add %s\n", item.entry.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: pack-resources SOURCE_DIR PREFIX OUTPUT\n");
    return 2;
  }
  const fs::path root = argv[1];
  const std::string prefix = argv[2];
  const fs::path output = argv[3];
  std::vector<Item> items;
  if (!CollectItems(root, prefix, &items)) return 1;

  std::error_code error;
  if (output.has_parent_path()) fs::create_directories(output.parent_path(), error);
  const fs::path partial = output.string() + ".partial";
  zipFile archive = zipOpen64(partial.c_str(), APPEND_STATUS_CREATE);
  if (!archive) {
    std::fprintf(stderr, "pack-resources: cannot create %s\n", partial.c_str());
    return 1;
  }
  bool written = std::all_of(items.begin(), items.end(), [&](const Item& item) { return AddItem(archive, item); });
  written = zipClose(archive, nullptr) == ZIP_OK && written;
  if (written) fs::rename(partial, output, error);
  if (!written || error) {
    fs::remove(partial, error);
    std::fprintf(stderr, "pack-resources: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
