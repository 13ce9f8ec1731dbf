#pragma once
// prism's main() as a function, so that tests can run it without a process.

#include <string>
#include <vector>

namespace prism::apps {

// Returns the exit code.
int RunPrism(const std::vector<std::string>& args);

}  // namespace prism::apps
