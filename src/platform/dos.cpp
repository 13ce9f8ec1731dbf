/*
 * Backs the DOS calls with the C library's streams and the host's directories. The free functions
 * fetch the one machine on each call and pass the work on: file calls to its Dos object, memory
 * blocks to its conventional memory, vectors to its table under the machine lock. In Dos, names go
 * through HostPath before the host sees them, and an open file is then known only by its number in
 * files_. Failures come back as empty results or false.
 */
#include "platform/dos.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/conventional_memory.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace prism::platform {

namespace fs = std::filesystem;

namespace {

// Handles 0 to 4 belong to the standard devices.
constexpr std::uint16_t kFirstFileHandle = 5;

// The length test must come first: this form of std::equal reads as many characters from b as a
// has. The casts keep characters above 7Fh from reaching tolower as negative values, which is
// undefined.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

Dos::Dos(fs::path current_directory, std::string environment_block)
    : current_directory_(std::move(current_directory)), environment_(std::move(environment_block)) {}

// Closes what the program left open. Close erases its entry, so no stream is closed twice.
Dos::~Dos() {
  for (auto& [handle, file] : files_) std::fclose(file);
}

void Dos::MapHostFile(std::string dos_name, fs::path host_file) {
  host_files_.emplace_back(std::move(dos_name), std::move(host_file));
}

// Walks the name one part at a time from the root or the current directory. With data/song.mod on
// a case-sensitive host, DATA\SONG.MOD becomes DATA/SONG.MOD, then resolves to data and then to
// data/song.mod.
fs::path Dos::HostPath(std::string_view name) const {
  // Mapped names are compared whole and before any separator is changed; of duplicates, the first
  // one added wins.
  for (const auto& [dos_name, host_file] : host_files_) {
    if (EqualsIgnoreCase(dos_name, name)) return host_file;
  }
  std::string text(name);
  std::replace(text.begin(), text.end(), '\\', '/');
  fs::path given(text);
  fs::path resolved = given.is_absolute() ? given.root_path() : current_directory_;
  for (const auto& part : given.relative_path()) {
    const std::string wanted = part.string();
    fs::path exact = resolved / part;
    std::error_code error;
    // An exact spelling wins over one that differs only in case. The dot names are passed through
    // because a directory listing does not contain them.
    if (wanted == "." || wanted == ".." || fs::exists(exact, error)) {
      resolved = exact;
      continue;
    }
    fs::path match = exact;
    // Errors go into the error code instead of being thrown. If an earlier part did not exist, the
    // listing fails at once and the remaining parts keep their spelling.
    for (fs::directory_iterator it(resolved, error), end; !error && it != end; it.increment(error)) {
      if (EqualsIgnoreCase(it->path().filename().string(), wanted)) {
        match = it->path();
        break;
      }
    }
    resolved = match;
  }
  return resolved;
}

std::optional<std::uint16_t> Dos::Create(std::string_view name) {
  // Because HostPath has matched case already, an existing file is truncated under its host
  // spelling rather than joined by a second one.
  std::FILE* file = std::fopen(HostPath(name).c_str(), "w+b");
  if (file == nullptr) return std::nullopt;
  // Takes the lowest free number: with 5 and 7 open, the next handle is 6.
  std::uint16_t handle = kFirstFileHandle;
  while (files_.count(handle)) ++handle;
  files_[handle] = file;
  return handle;
}

std::optional<std::uint16_t> Dos::Open(std::string_view name, DosOpenMode mode) {
  // Neither mode creates or truncates; that is left to Create.
  const char* how = mode == DosOpenMode::kRead ? "rb" : "r+b";
  std::error_code error;
  const fs::path path = HostPath(name);
  // On some hosts fopen succeeds on a directory, so this is ruled out first.
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::FILE* file = std::fopen(path.c_str(), how);
  if (file == nullptr) return std::nullopt;
  std::uint16_t handle = kFirstFileHandle;
  while (files_.count(handle)) ++handle;
  files_[handle] = file;
  return handle;
}

bool Dos::Close(std::uint16_t handle) {
  auto it = files_.find(handle);
  if (it == files_.end()) return false;
  // Buffered data may reach the host only here, so a failed write can first show as a false
  // result. The entry goes either way, as the stream is unusable after fclose.
  const bool ok = std::fclose(it->second) == 0;
  files_.erase(it);
  return ok;
}

std::optional<std::uint16_t> Dos::Read(std::uint16_t handle, std::span<std::uint8_t> buffer) {
  auto it = files_.find(handle);
  if (it == files_.end()) return std::nullopt;
  // The count has to fit the 16-bit result: a 70000-byte buffer gets at most 65535 bytes per call.
  const std::size_t count = std::min<std::size_t>(buffer.size(), 0xFFFF);
  const std::size_t got = std::fread(buffer.data(), 1, count, it->second);
  // A short read without an error is the end of the file and returns its count, possibly 0. The
  // error flag is cleared so that it does not taint later calls.
  if (got < count && std::ferror(it->second)) {
    std::clearerr(it->second);
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(got);
}

std::optional<std::uint16_t> Dos::Write(std::uint16_t handle, std::span<const std::uint8_t> data) {
  auto it = files_.find(handle);
  if (it == files_.end()) return std::nullopt;
  const std::size_t count = std::min<std::size_t>(data.size(), 0xFFFF);
  const std::size_t put = std::fwrite(data.data(), 1, count, it->second);
  // A partial write reports what was taken; only a write that placed nothing fails. Empty data
  // returns 0.
  if (put < count) {
    std::clearerr(it->second);
    if (put == 0) return std::nullopt;
  }
  return static_cast<std::uint16_t>(put);
}

// Returns the new position from the start of the file, so offset 0 from kEnd yields the file's
// length.
std::optional<std::uint32_t> Dos::Seek(std::uint16_t handle, std::int32_t offset, DosSeekOrigin origin) {
  auto it = files_.find(handle);
  if (it == files_.end()) return std::nullopt;
  const int whence = origin == DosSeekOrigin::kStart ? SEEK_SET : origin == DosSeekOrigin::kCurrent ? SEEK_CUR : SEEK_END;
  if (std::fseek(it->second, offset, whence) != 0) return std::nullopt;
  const long position = std::ftell(it->second);
  if (position < 0) return std::nullopt;
  return static_cast<std::uint32_t>(position);
}

bool Dos::Delete(std::string_view name) {
  std::error_code error;
  const fs::path path = HostPath(name);
  // Keeps fs::remove from deleting an empty directory.
  if (!fs::is_regular_file(path, error)) return false;
  return fs::remove(path, error);
}

// A view into environment_, valid only as long as this object lives.
std::span<const std::uint8_t> Dos::environment() const {
  return {reinterpret_cast<const std::uint8_t*>(environment_.data()), environment_.size()};
}

// A=1 and B=2 give nine bytes: two strings of four with their zeros, and the closing zero.
std::string MakeEnvironmentBlock(std::initializer_list<std::string_view> variables) {
  std::string block;
  for (std::string_view variable : variables) {
    block.append(variable);
    block.push_back('\0');
  }
  block.push_back('\0');
  return block;
}

// The plain functions reach the machine's DOS.

InterruptHandler DosGetVector(std::uint8_t vector) {
  Machine& machine = TheMachine();
  // Held until the return value has been built, so the handler is read whole.
  MachineLock lock(machine);
  return machine.Vectors()[vector];
}

void DosSetVector(std::uint8_t vector, InterruptHandler handler) {
  Machine& machine = TheMachine();
  MachineLock lock(machine);
  machine.Vectors()[vector] = handler;
}

std::optional<std::uint16_t> DosCreate(std::string_view name) { return TheMachine().DosServices().Create(name); }
std::optional<std::uint16_t> DosOpen(std::string_view name, DosOpenMode mode) {
  return TheMachine().DosServices().Open(name, mode);
}
bool DosClose(std::uint16_t handle) { return TheMachine().DosServices().Close(handle); }
std::optional<std::uint16_t> DosRead(std::uint16_t handle, std::span<std::uint8_t> buffer) {
  return TheMachine().DosServices().Read(handle, buffer);
}
std::optional<std::uint16_t> DosRead(std::uint16_t handle, FarPointer buffer, std::uint16_t count) {
  auto range = TheMachine().Memory().Range(buffer.Linear(), count);
  // A range that is not the full count is refused before the file is touched, leaving its position
  // unchanged.
  if (range.size() != count) return std::nullopt;
  return TheMachine().DosServices().Read(handle, range);
}
std::optional<std::uint16_t> DosWrite(std::uint16_t handle, std::span<const std::uint8_t> data) {
  return TheMachine().DosServices().Write(handle, data);
}
std::optional<std::uint32_t> DosSeek(std::uint16_t handle, std::int32_t offset, DosSeekOrigin origin) {
  return TheMachine().DosServices().Seek(handle, offset, origin);
}
bool DosDelete(std::string_view name) { return TheMachine().DosServices().Delete(name); }

DosMemoryResult DosAllocate(std::uint16_t paragraphs) {
  auto result = TheMachine().Memory().Allocate(paragraphs);
  return {result.segment, result.largest_free};
}
bool DosFree(std::uint16_t segment) { return TheMachine().Memory().Free(segment); }
DosMemoryResult DosResize(std::uint16_t segment, std::uint16_t paragraphs) {
  auto result = TheMachine().Memory().Resize(segment, paragraphs);
  return {result.segment, result.largest_free};
}

std::span<const std::uint8_t> DosEnvironmentBlock() { return TheMachine().DosServices().environment(); }

// Looking up b in A=1, B=2 skips four bytes past the first entry and returns 2. The first match
// wins.
std::optional<std::string> DosGetEnvironment(std::string_view name) {
  auto block = DosEnvironmentBlock();
  std::string_view text(reinterpret_cast<const char*>(block.data()), block.size());
  // An empty entry is the block's closing zero.
  while (!text.empty() && text.front() != '\0') {
    const std::size_t end = text.find('\0');
    std::string_view entry = text.substr(0, end);
    // Splitting at the first equals sign lets the value contain more of them.
    const std::size_t equals = entry.find('=');
    if (equals != std::string_view::npos && EqualsIgnoreCase(entry.substr(0, equals), name)) {
      return std::string(entry.substr(equals + 1));
    }
    // Without this, end + 1 would wrap to 0 on an unterminated last entry and the loop would never
    // advance.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return std::nullopt;
}

void DosWriteText(std::string_view text) {
  // The machine's screen takes the code page 437 bytes as they are; the console gets them as
  // UTF-8.
  TheMachine().ShowText(text);
  TheMachine().WriteConsole(Cp437ToUtf8(text));
}

void EndProgram(int exit_code) { throw ProgramEnd{exit_code}; }

}  // namespace prism::platform
