#include "apps/prism/private_directory.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <system_error>

namespace prism::apps {

namespace fs = std::filesystem;

namespace {

// For the signal handler, which may only use async-signal-safe calls: the
// folder and the one file that can be in it, as plain strings.
char g_folder[4096];
char g_module_file[4096];

void RemoveOnSignal(int signal_number) {
  if (g_module_file[0] != '\0') ::unlink(g_module_file);
  if (g_folder[0] != '\0') ::rmdir(g_folder);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

std::optional<PrivateDirectory> PrivateDirectory::Make() {
  std::error_code error;
  std::string pattern = (fs::temp_directory_path(error) / "prism-XXXXXX").string();
  if (error || ::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return PrivateDirectory(fs::path(pattern));
}

PrivateDirectory::PrivateDirectory(fs::path path) : path_(std::move(path)) {
  const std::string folder = path_.string();
  const std::string module = (path_ / "C.s").string();
  if (folder.size() < sizeof g_folder && module.size() < sizeof g_module_file) {
    std::strcpy(g_folder, folder.c_str());
    std::strcpy(g_module_file, module.c_str());
    ::signal(SIGINT, RemoveOnSignal);
    ::signal(SIGTERM, RemoveOnSignal);
    ::signal(SIGHUP, RemoveOnSignal);
  }
}

PrivateDirectory::PrivateDirectory(PrivateDirectory&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

PrivateDirectory::~PrivateDirectory() {
  if (path_.empty()) return;
  std::error_code error;
  fs::remove_all(path_, error);
  g_folder[0] = '\0';
  g_module_file[0] = '\0';
}

}  // namespace prism::apps
