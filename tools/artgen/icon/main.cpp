// artgen_icon: draws prism's desktop icon at every size a desktop asks for.
//
//   artgen_icon <directory>
//
// Writes <directory>/<N>x<N>/apps/prism.png, the layout of an icon theme, so
// that the folder installs as it is under share/icons/hicolor.

#include <cstdio>
#include <filesystem>
#include <string>

#include "app_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: artgen_icon <directory>\n");
    return 2;
  }
  for (const int size : prism::artgen::kIconSizes) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / name / "apps";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!prism::artgen::WriteRgbaPng(folder / "prism.png", prism::artgen::PaintAppIcon(size))) {
      std::fprintf(stderr, "artgen_icon: cannot write %s\n", (folder / "prism.png").c_str());
      return 1;
    }
  }
  return 0;
}
