#pragma once
// What is wrong with a module file, found before any machine boots or any
// sound device opens: each case with its own reason, the system's where
// the system gave one.

#include <optional>
#include <string>

namespace prism::prismplay {

// Nothing when the file can be opened and starts like a MOD, S3M or XM
// module; otherwise the reason, without the file's name.
std::optional<std::string> CheckModuleFile(const std::string& path);

}  // namespace prism::prismplay
