/*
 * Takes a 64 KB block of the machine's conventional memory and frees it when its owner dies or is
 * assigned over. A null data pointer means nothing is owned. Moving from an object and releasing
 * it both leave that state, so a second release does nothing.
 */
#include "platform/segment.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/dos.h"
#include "platform/machine.h"

namespace prism::platform {

namespace {
constexpr std::uint16_t kSegmentParagraphs = 0x1000;
constexpr int kHeapOverflowError = 203;
}  // namespace

Segment::Segment() {
  auto& memory = TheMachine().Memory();
  auto result = memory.Allocate(kSegmentParagraphs);
  if (!result.segment) {
    std::fprintf(stderr, "prism: out of conventional memory for a 64 KB buffer\n");
    DosWriteText("Runtime error 203\r\n");
    EndProgram(kHeapOverflowError);
  }
  paragraph_ = *result.segment;
  generation_ = MachineGeneration();
  // A paragraph is 16 bytes, so paragraph 0x2000 starts at byte 0x20000.
  data_ = memory.Data() + (std::uint32_t{paragraph_} << 4);
  std::memset(data_, 0, kSegmentBytes);
}

Segment::~Segment() { Release(); }

Segment::Segment(Segment&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      paragraph_(std::exchange(other.paragraph_, 0)),
      generation_(std::exchange(other.generation_, 0)) {}

Segment& Segment::operator=(Segment&& other) noexcept {
  if (this != &other) {
    // The old block must go first: its paragraph number is overwritten below.
    Release();
    data_ = std::exchange(other.data_, nullptr);
    paragraph_ = std::exchange(other.paragraph_, 0);
    generation_ = std::exchange(other.generation_, 0);
  }
  return *this;
}

void Segment::Release() {
  if (data_ != nullptr && MachineGeneration() == generation_) TheMachine().Memory().Free(paragraph_);
  data_ = nullptr;
  paragraph_ = 0;
}

}  // namespace prism::platform
