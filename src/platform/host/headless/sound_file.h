#pragma once
// A sound file written through libsndfile, in the format its name's ending
// gives, under a temporary name beside the target that becomes the target
// only when the file is complete. An existing file is replaced only when
// asked; a device or pipe (/dev/null, a FIFO) is written as it is.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct sf_private_tag;

namespace prism::host {

struct SoundFormat {
  // libsndfile's major format and subtype.
  int sndfile_format;
  const char* description;
  // Bytes a frame of stereo takes in the file; 0 for compressed formats.
  std::uint32_t stereo_frame_bytes;
  // The most bytes the container can hold (a WAV's 32-bit sizes); 0: no bound.
  std::uint64_t most_bytes;
};

// By ending: .wav (16-bit), .24.wav, .float.wav, .flac, .24.flac, .ogg / .oga
// (Vorbis). Case does not matter. Nothing for any other ending.
std::optional<SoundFormat> SoundFormatFor(const std::filesystem::path& path);
extern const char* const kSoundFormatEndings;

class SoundFile {
 public:
  SoundFile() = default;
  ~SoundFile();
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  // Opens the temporary file; false with error() on failure.
  bool Open(const std::filesystem::path& target, const SoundFormat& format, std::uint32_t rate_hz, bool replace);
  // Interleaved left, right frames; false (with error()) when the write
  // failed, after which the file takes nothing more. Frames are gathered
  // and written a third of a second at a time: renders hand over a
  // millisecond at a time, and a system call for each cost a quarter of a
  // render's time. A caller that hands over kGatherFrames or more at once
  // has them written as they are, without the copy, up to the last whole
  // page of the file; the few frames after it wait for the next write.
  // (The kernel takes a run of whole pages, and above all a long one, for
  // much less than the same bytes across page boundaries.)
  bool Write(const std::int16_t* frames, std::size_t frame_count);
  static constexpr std::size_t kGatherFrames = 16384;
  // What a render hands over at once to be written cheaply: a megabyte of
  // 16-bit stereo.
  static constexpr std::size_t kLongWriteFrames = 262'144;
  // Completes the file and gives it the target's name; false with error()
  // when anything failed, in which case no file is left under either name.
  bool Commit();
  // Removes the temporary file (nothing when committed).
  void Abandon();

  const std::string& error() const { return error_; }
  // The temporary file while one is open; empty for a device or pipe.
  const std::filesystem::path& temporary_path() const { return temporary_; }
  std::uint64_t frames_written() const { return frames_; }

 private:
  void Fail(std::string reason);
  bool WriteGathered();
  bool WriteNow(const std::int16_t* frames, std::size_t frame_count);
  // The frames of a page of the file, and the new frames that would bring
  // the file, once the waiting frames are written, to the end of one. Both
  // 0 where pages cannot be kept to: a pipe, a compressed format, frames
  // that do not divide a page.
  struct PagePlace {
    std::size_t page_frames = 0;
    std::size_t to_boundary = 0;
  };
  PagePlace WhereInPage() const;

  sf_private_tag* file_ = nullptr;
  // The file's descriptor, which libsndfile owns, and the bytes of one of
  // its frames (0: compressed).
  int fd_ = -1;
  std::uint32_t frame_bytes_ = 0;
  std::vector<std::int16_t> gathered_;
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool replace_ = false;
  std::uint64_t frames_ = 0;
  std::string error_;
};

}  // namespace prism::host
