#pragma once
// The policy every output file follows, so that nothing of the user's is
// ever lost: the target is checked before any work starts (its folder
// exists and can be written, it is no directory, it is none of the inputs,
// and it does not exist unless replacing was asked for); the work is written
// under a temporary name beside it, and only a complete output is renamed
// into place. A run that fails or is interrupted leaves the earlier file as
// it was; the temporary file is the only thing it removes.

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace prism::host {

struct OutputPolicy {
  // An existing file may be replaced (--force).
  bool replace = false;
  // Files the run reads: none of them may be the output.
  std::span<const std::filesystem::path> inputs;
};

// Nothing when target may be written; otherwise the reason, naming target.
std::optional<std::string> CheckOutputTarget(const std::filesystem::path& target, const OutputPolicy& policy);

// One output on its way: a new, empty temporary file beside the target,
// with the target's extension (tools that go by it still do), removed
// unless committed. A target that is a device or a pipe is written as it is
// (a rename would replace the node itself): then path() is the target.
class PendingOutput {
 public:
  // Nothing, and error set, when the temporary file cannot be made.
  static std::optional<PendingOutput> Begin(const std::filesystem::path& target, bool replace, std::string& error);
  ~PendingOutput();
  PendingOutput(PendingOutput&& other) noexcept;
  PendingOutput& operator=(PendingOutput&& other) noexcept;
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // Where the work is written.
  const std::filesystem::path& path() const { return temporary_; }
  const std::filesystem::path& target() const { return target_; }
  // Whether the work goes straight into the target (a device or a pipe).
  bool in_place() const { return in_place_; }
  // Puts the complete file in place of the target. Without replace, a
  // target that appeared meanwhile is kept and this fails. False, and error
  // set, on failure; the temporary file is then removed.
  bool Commit(std::string& error);

 private:
  PendingOutput(std::filesystem::path target, std::filesystem::path temporary, bool replace, bool in_place)
      : target_(std::move(target)), temporary_(std::move(temporary)), replace_(replace), in_place_(in_place) {}
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool replace_;
  bool in_place_;
};

}  // namespace prism::host
