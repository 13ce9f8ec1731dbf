#pragma once
// prism --dump-tables DIR: the precalculation on its own, for people who
// want to look at the tables.

#include <filesystem>

namespace prism::apps {

// Runs the eight generators inside the booted machine and writes every table
// of the directory as DIR/<TableName>.bin, the bytes the table store holds,
// with a grey-level PNG view beside each. Returns the exit code.
int DumpTables(const std::filesystem::path& dir);

}  // namespace prism::apps
