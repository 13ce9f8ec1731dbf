/*
 * Picks the loader function for a module type; an unknown type gives null, so the result must be
 * tested before it is called.
 */
#include "player/format_loaders.h"

#include "player/mod_loader.h"
#include "player/s3m_loader.h"
#include "player/song_header.h"
#include "player/xm_loader.h"

namespace prism::player {

FormatLoader FormatLoaderFor(std::uint8_t module_type) {
  switch (module_type) {
    case kModModule:
      return LoadMod;
    case kS3mModule:
      return LoadS3m;
    case kXmModule:
      return LoadXm;
    default:
      return nullptr;
  }
}

}  // namespace prism::player
