#pragma once
// DOS services (INT 21h) as plain functions: interrupt vectors, files on the
// host file system with DOS's case-insensitive names, memory blocks, the
// environment block, text output and program end.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interrupts.h"
#include "platform/types.h"

namespace prism::platform {

// Functions 35h and 25h.
InterruptHandler DosGetVector(std::uint8_t vector);
void DosSetVector(std::uint8_t vector, InterruptHandler handler);

// File functions 3Ch (create or truncate), 3Dh (open), 3Eh (close), 3Fh
// (read), 40h (write), 41h (delete), 42h (seek). Failures come back as
// nothing or false, as DOS's carry flag.
enum class DosOpenMode : std::uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };
enum class DosSeekOrigin : std::uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };
std::optional<std::uint16_t> DosCreate(std::string_view name);
std::optional<std::uint16_t> DosOpen(std::string_view name, DosOpenMode mode);
bool DosClose(std::uint16_t handle);
// The bytes read (fewer at the end of the file), or nothing on failure.
std::optional<std::uint16_t> DosRead(std::uint16_t handle, std::span<std::uint8_t> buffer);
// The same into conventional memory at a far address (DS:DX).
std::optional<std::uint16_t> DosRead(std::uint16_t handle, FarPointer buffer, std::uint16_t count);
std::optional<std::uint16_t> DosWrite(std::uint16_t handle, std::span<const std::uint8_t> data);
std::optional<std::uint32_t> DosSeek(std::uint16_t handle, std::int32_t offset, DosSeekOrigin origin);
bool DosDelete(std::string_view name);

// Memory functions 48h, 49h, 4Ah in paragraphs. On failure the result
// carries the largest block there is.
struct DosMemoryResult {
  std::optional<std::uint16_t> segment;
  std::uint16_t largest = 0;
};
DosMemoryResult DosAllocate(std::uint16_t paragraphs);
bool DosFree(std::uint16_t segment);
DosMemoryResult DosResize(std::uint16_t segment, std::uint16_t paragraphs);

// The environment block: NAME=value strings, each ending in a zero byte, the
// block ending in one more.
std::span<const std::uint8_t> DosEnvironmentBlock();
// One variable of it, or nothing.
std::optional<std::string> DosGetEnvironment(std::string_view name);

// Text to standard output (function 40h on handle 1), in code page 437.
void DosWriteText(std::string_view text);

// Function 4Ch: ends the program. Unwinds to the binary's entry point, which
// alone catches ProgramEnd; buffers held by RAII are released on the way.
struct ProgramEnd {
  int exit_code;
};
[[noreturn]] void EndProgram(int exit_code);

// The part of DOS that holds state: open files, the current directory and
// the environment.
class Dos {
 public:
  Dos(std::filesystem::path current_directory, std::string environment_block);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  std::optional<std::uint16_t> Create(std::string_view name);
  std::optional<std::uint16_t> Open(std::string_view name, DosOpenMode mode);
  bool Close(std::uint16_t handle);
  std::optional<std::uint16_t> Read(std::uint16_t handle, std::span<std::uint8_t> buffer);
  std::optional<std::uint16_t> Write(std::uint16_t handle, std::span<const std::uint8_t> data);
  std::optional<std::uint32_t> Seek(std::uint16_t handle, std::int32_t offset, DosSeekOrigin origin);
  bool Delete(std::string_view name);

  // The host path a DOS name stands for: relative names are taken from the
  // current directory, and each part of the name matches a host entry
  // regardless of case. A part that matches nothing keeps its spelling.
  // A name given here (matched regardless of case) stands for that host
  // file as it is: a host file whose name DOS cannot spell (a backslash, a
  // name longer than DOS allows) can still be opened under a DOS name.
  std::filesystem::path HostPath(std::string_view name) const;
  void MapHostFile(std::string dos_name, std::filesystem::path host_file);

  const std::filesystem::path& current_directory() const { return current_directory_; }
  std::span<const std::uint8_t> environment() const;
  std::size_t open_files() const { return files_.size(); }

 private:
  std::filesystem::path current_directory_;
  std::string environment_;
  std::map<std::uint16_t, std::FILE*> files_;
  std::vector<std::pair<std::string, std::filesystem::path>> host_files_;
};

// Builds an environment block from NAME=value strings.
std::string MakeEnvironmentBlock(std::initializer_list<std::string_view> variables);

}  // namespace prism::platform
