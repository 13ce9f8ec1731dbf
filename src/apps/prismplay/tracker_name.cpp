/*
 * Names the program that wrote a module, judging by marks in the file's header bytes. TrackerName
 * picks the place to look by module type, checks that the header reaches that far, and passes the
 * bytes to the helper for that format. A short header or an unlisted type gives "unknown".
 */
#include "apps/prismplay/tracker_name.h"

#include <cstdio>
#include <cstring>

namespace prism::prismplay {

namespace {

// XM: the tracker's name, 20 bytes from offset 38.
constexpr std::size_t kXmTrackerName = 38;
constexpr std::size_t kXmTrackerNameBytes = 20;
// S3M: "Cwt/v", the created-with word at offset 40: the tracker in its top
// four bits, the version in binary-coded decimal below.
constexpr std::size_t kS3mCreatedWith = 40;
// MOD: the four signature bytes at 1080.
constexpr std::size_t kModSignature = 1080;

// Stops at the first zero byte, shows bytes outside printable ASCII as dots, and drops the spaces
// that pad the end.
std::string Printable(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    if (byte == 0) break;
    text += (byte >= 0x20 && byte < 0x7F) ? static_cast<char>(byte) : '.';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Printing the decimal-coded version as hex gives its digits directly: 0x1320 has 1 on top and
// becomes "Scream Tracker 3.20".
std::string S3mTracker(std::uint16_t created_with) {
  const unsigned major = (created_with >> 8) & 0x0F;
  const unsigned minor = created_with & 0xFF;
  char version[16];
  std::snprintf(version, sizeof version, "%x.%02x", major, minor);
  switch (created_with >> 12) {
    case 1: return std::string("Scream Tracker ") + version;
    case 2: return std::string("Imago Orpheus ") + version;
    case 3: return std::string("Impulse Tracker ") + version;
    case 4: return "Schism Tracker";
    case 5: return "OpenMPT";
    default: return "unknown";
  }
}

// Expects exactly four bytes. The channel-count forms are matched by their tail, as in 6CHN or
// 16CH.
std::string ModTracker(std::span<const std::uint8_t> signature) {
  const std::string text(reinterpret_cast<const char*>(signature.data()), signature.size());
  if (text == "M.K." || text == "M!K!") return "ProTracker or compatible (M.K.)";
  if (text == "FLT4" || text == "FLT8") return "Startrekker (" + text + ")";
  if (text == "CD81" || text == "OKTA" || text == "OCTA") return "Oktalyzer or compatible (" + text + ")";
  if (text.substr(1) == "CHN" || text.substr(2) == "CH") return "FastTracker or compatible (" + text + ")";
  return "unknown (" + Printable(signature) + ")";
}

}  // namespace

// The types are 1 for MOD, 2 for S3M and 3 for XM.
std::string TrackerName(std::span<const std::uint8_t> header, std::uint8_t module_type) {
  switch (module_type) {
    case 1:
      if (header.size() >= kModSignature + 4) return ModTracker(header.subspan(kModSignature, 4));
      break;
    case 2:
      if (header.size() >= kS3mCreatedWith + 2) {
        // The word is stored low byte first.
        return S3mTracker(static_cast<std::uint16_t>(header[kS3mCreatedWith] | (header[kS3mCreatedWith + 1] << 8)));
      }
      break;
    case 3:
      if (header.size() >= kXmTrackerName + kXmTrackerNameBytes) {
        const std::string name = Printable(header.subspan(kXmTrackerName, kXmTrackerNameBytes));
        return name.empty() ? "unknown" : name;
      }
      break;
    default: break;
  }
  return "unknown";
}

}  // namespace prism::prismplay
