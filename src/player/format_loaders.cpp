#include "player/format_loaders.h"

#include "player/s3m_loader.h"
#include "player/song_header.h"

namespace prism::player {

FormatLoader FormatLoaderFor(std::uint8_t module_type) {
  switch (module_type) {
    case kS3mModule:
      return LoadS3m;
    default:
      // The MOD and XM loaders join here when they are built.
      return nullptr;
  }
}

}  // namespace prism::player
