#pragma once
// The built-in module reaches the player through a temporary file in DOS's
// current directory, which the program's host makes a private temporary
// folder of the run. It is created as "C.s" and loaded and deleted as "c.s":
// DOS folds case, so both names are the same file.

#include <cstdint>
#include <span>

namespace prism::runtime {

inline constexpr const char* kTempModuleCreateName = "C.s";
inline constexpr const char* kTempModuleName = "c.s";

// Creates or truncates "C.s" and writes the image in one block. I/O errors
// are not reported: a file that cannot be written makes the load fail.
void WriteTempModule(std::span<const std::uint8_t> image);
// Deletes "c.s"; a missing file is not an error, and nothing is reported.
void DeleteTempModule();

}  // namespace prism::runtime
