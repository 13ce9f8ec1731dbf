#pragma once
// --info: what a loaded module holds.

#include <cstdio>

namespace prism::prismplay {

void PrintModuleInfo(std::FILE* out);

}  // namespace prism::prismplay
