/*
 * Composes the show's module into a finished image, padded to its slot.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace prism::artgen {
std::vector<std::uint8_t> ComposeShowModule();
}
