/*
 * Loads a PSF console font and puts its glyphs into the 256 places of a code page 437 text font.
 * LoadConsoleFont reads the whole file into memory, picks a parser by the leading magic bytes,
 * then copies the bitmaps out. The parsers copy no bitmaps: they note in ParsedFont where these
 * lie, check that they end within the data, and collect the Unicode table if there is one.
 * LoadDefaultConsoleFont runs the same path over a list of files until one loads.
 */
#include "platform/host/console_font.h"

#ifndef PRISM_CONSOLE_FONT_PLAIN
#include <zlib.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "platform/cp437.h"

namespace prism::host {

namespace {

constexpr std::uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr std::uint8_t kPsf1Mode512 = 0x01;
constexpr std::uint8_t kPsf1ModeHasTable = 0x02;
constexpr std::uint8_t kPsf1ModeSequences = 0x04;
constexpr std::uint16_t kPsf1Separator = 0xFFFF;
constexpr std::uint16_t kPsf1SequenceStart = 0xFFFE;
constexpr std::uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint32_t kPsf2HasTable = 0x01;
// Neither FFh nor FEh occurs in UTF-8, so both can stand between the characters of a PSF 2 table
// without being mistaken for part of one.
constexpr std::uint8_t kPsf2Separator = 0xFF;
constexpr std::uint8_t kPsf2SequenceStart = 0xFE;
// Far above any console font; a larger file is not one.
constexpr std::size_t kMaxFontBytes = 4 << 20;

// What a parser found, as offsets into the file's bytes; it is of use only together with the data
// it was parsed from.
struct ParsedFont {
  std::uint32_t glyph_count = 0;
  std::uint32_t glyph_bytes = 0;
  std::size_t glyphs_at = 0;
  // The first glyph that shows each code point.
  std::map<char32_t, std::uint32_t> glyph_of;
  // Kept apart from glyph_of being empty: a font whose table yields nothing gives blank
  // characters, not glyphs in file order.
  bool has_table = false;
};

// Little-endian whatever the host's byte order: 10 00 00 00 reads as 16. There is no bounds check
// here, so the caller must know that four bytes lie at the offset.
std::uint32_t Le32(const std::vector<std::uint8_t>& data, std::size_t at) {
  return std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8 | std::uint32_t{data[at + 2]} << 16 |
         std::uint32_t{data[at + 3]} << 24;
}

#ifndef PRISM_CONSOLE_FONT_PLAIN
// zlib hands an uncompressed file through unchanged, so one path serves both kinds. The size limit
// counts unpacked bytes and is tested after each block, which keeps a small file that unpacks to a
// huge one from filling memory.
bool ReadWhole(const std::filesystem::path& path, std::vector<std::uint8_t>& data, std::string& error) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::strerror(errno != 0 ? errno : ENOENT);
    return false;
  }
  std::uint8_t block[16384];
  int got;
  while ((got = gzread(file, block, sizeof block)) > 0) {
    data.insert(data.end(), block, block + got);
    if (data.size() > kMaxFontBytes) {
      gzclose(file);
      error = "too large for a console font";
      return false;
    }
  }
  int code = Z_OK;
  // The message is copied into error before gzclose, because its text belongs to the open file.
  const char* message = got < 0 ? gzerror(file, &code) : nullptr;
  if (got < 0) error = message != nullptr ? message : "cannot be read";
  gzclose(file);
  return got == 0;
}
#else
// Without zlib: the file as it is, uncompressed.
bool ReadWhole(const std::filesystem::path& path, std::vector<std::uint8_t>& data, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::strerror(errno != 0 ? errno : ENOENT);
    return false;
  }
  std::uint8_t block[16384];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    data.insert(data.end(), block, block + got);
    if (data.size() > kMaxFontBytes) {
      std::fclose(file);
      error = "too large for a console font";
      return false;
    }
  }
  // fread gives 0 both at the end of the file and on a failure; ferror tells them apart and has to
  // be asked before the file is closed.
  const bool failed = std::ferror(file) != 0;
  if (failed) error = "cannot be read";
  std::fclose(file);
  return !failed;
}
#endif

// A glyph's code points: everything before its first sequence.
void NoteCodePoint(ParsedFont& font, char32_t cp, std::uint32_t glyph) { font.glyph_of.emplace(cp, glyph); }

// Reads the mode and glyph size at bytes 2 and 3 unchecked, so the caller must pass at least four
// bytes. It accepts any glyph size; the caller compares it with the height it needs.
bool ParsePsf1(const std::vector<std::uint8_t>& data, ParsedFont& font) {
  const std::uint8_t mode = data[2];
  font.glyph_bytes = data[3];
  font.glyph_count = (mode & kPsf1Mode512) ? 512 : 256;
  font.glyphs_at = 4;
  font.has_table = (mode & (kPsf1ModeHasTable | kPsf1ModeSequences)) != 0;
  // The table follows the bitmaps directly: 256 glyphs of 16 bytes put it at 4 + 4096 = 4100.
  std::size_t at = font.glyphs_at + std::size_t{font.glyph_count} * font.glyph_bytes;
  if (at > data.size()) return false;
  if (!font.has_table) return true;
  // The table has one list per glyph, in glyph order, each ended by a separator. A table cut short
  // is no error: the glyphs reached so far keep their code points.
  for (std::uint32_t glyph = 0; glyph < font.glyph_count && at + 1 < data.size(); ++glyph) {
    bool in_sequence = false;
    for (; at + 1 < data.size(); at += 2) {
      const std::uint16_t unit = static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
      if (unit == kPsf1Separator) break;
      // A sequence describes a combination of several characters, so from its start to the
      // separator nothing is noted; its members alone would map to the wrong glyph.
      if (unit == kPsf1SequenceStart) in_sequence = true;
      if (!in_sequence) NoteCodePoint(font, unit, glyph);
    }
    at += 2;
  }
  return true;
}

// Unlike the first format, the header states its own length, so the bitmaps start at header_bytes
// and not at a fixed 32.
bool ParsePsf2(const std::vector<std::uint8_t>& data, ParsedFont& font) {
  if (data.size() < 32) return false;
  const std::uint32_t header_bytes = Le32(data, 8);
  const std::uint32_t flags = Le32(data, 12);
  font.glyph_count = Le32(data, 16);
  font.glyph_bytes = Le32(data, 20);
  const std::uint32_t height = Le32(data, 24);
  const std::uint32_t width = Le32(data, 28);
  if (width != 8 || height != 16 || header_bytes < 32 || font.glyph_count == 0 || font.glyph_count > 65536) return false;
  font.glyphs_at = header_bytes;
  font.has_table = (flags & kPsf2HasTable) != 0;
  std::size_t at = std::size_t{header_bytes} + std::size_t{font.glyph_count} * font.glyph_bytes;
  if (header_bytes > data.size() || at > data.size()) return false;
  if (!font.has_table) return true;
  for (std::uint32_t glyph = 0; glyph < font.glyph_count && at < data.size(); ++glyph) {
    bool in_sequence = false;
    while (at < data.size() && data[at] != kPsf2Separator) {
      if (data[at] == kPsf2SequenceStart) {
        in_sequence = true;
        ++at;
        continue;
      }
      // One UTF-8 character; a broken one ends the table.
      const std::uint8_t lead = data[at];
      // The lead byte's top bits give the length, and 0 marks a byte that cannot start a
      // character. E2 94 80 has length 3: E2h & 0Fh leaves 2, and six bits from each following
      // byte make 2500h.
      const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
      // Still a success: the bitmaps have been checked, and the code points noted before this stay
      // usable.
      if (length == 0 || at + static_cast<std::size_t>(length) > data.size()) return true;
      char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
      for (int k = 1; k < length; ++k) cp = cp << 6 | (data[at + static_cast<std::size_t>(k)] & 0x3F);
      if (!in_sequence) NoteCodePoint(font, cp, glyph);
      at += static_cast<std::size_t>(length);
    }
    ++at;
  }
  return true;
}

}  // namespace

std::shared_ptr<const platform::TextFont> LoadConsoleFont(const std::filesystem::path& path, std::string& error) {
  std::vector<std::uint8_t> data;
  std::string reason;
  if (!ReadWhole(path, data, reason)) {
    error = "cannot read the console font " + path.string() + ": " + reason;
    return nullptr;
  }
  ParsedFont font;
  bool parsed = false;
  // The size test also covers the parser's reads of bytes 2 and 3. The glyph size must equal
  // kGlyphHeight because the copy below takes that many bytes per glyph.
  if (data.size() >= 4 && data[0] == kPsf1Magic[0] && data[1] == kPsf1Magic[1]) {
    parsed = ParsePsf1(data, font) && font.glyph_bytes == platform::TextFont::kGlyphHeight;
  } else if (data.size() >= 4 && std::memcmp(data.data(), kPsf2Magic, 4) == 0) {
    parsed = ParsePsf2(data, font) && font.glyph_bytes == platform::TextFont::kGlyphHeight;
  }
  if (!parsed) {
    error = "cannot use the console font " + path.string() + ": not an 8 x 16 PSF font";
    return nullptr;
  }
  auto result = std::make_shared<platform::TextFont>();
  for (int byte = 0; byte < 256; ++byte) {
    std::uint32_t glyph = static_cast<std::uint32_t>(byte);
    // With a table, the byte's code page 437 character is looked up by code point. Without one,
    // the font's own order is taken as it stands: byte 65 shows glyph 65.
    if (font.has_table) {
      const auto found = font.glyph_of.find(platform::Cp437Glyph(static_cast<std::uint8_t>(byte)));
      // A character the font lacks stays blank.
      if (found == font.glyph_of.end()) continue;
      glyph = found->second;
    } else if (glyph >= font.glyph_count) {
      continue;
    }
    // In a PSF 1 font glyph 65 lies at 4 + 65 * 16 = 1044. The index is below glyph_count on both
    // paths, since the tables hold only indices the parsers counted through.
    const std::size_t at = font.glyphs_at + std::size_t{glyph} * font.glyph_bytes;
    std::memcpy(result->glyphs[static_cast<std::size_t>(byte)].data(), &data[at], platform::TextFont::kGlyphHeight);
  }
  return result;
}

std::shared_ptr<const platform::TextFont> LoadDefaultConsoleFont(std::string& error) {
  for (const char* path : kConsoleFontPaths) {
    std::string attempt;
    if (auto font = LoadConsoleFont(path, attempt)) return font;
    // The first failure is the one kept, so the message names the preferred font. It stays set
    // even when a later path loads, so success shows in the pointer, not in an empty error.
    if (error.empty()) error = attempt;
  }
  return nullptr;
}

}  // namespace prism::host
