/*
 * Passes the arguments, without the program name, to RunPrism and returns its exit code.
 */
#include <string>
#include <vector>

#include "apps/prism/prism_app.h"

int main(int argc, char** argv) {
  return prism::apps::RunPrism(std::vector<std::string>(argv + 1, argv + argc));
}
