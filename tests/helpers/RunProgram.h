// Running other programs from a test (openssl, the project's tools): by argument vector, no shell.
#pragma once

#include <string>
#include <vector>

namespace portico::testing {

enum class ErrorOutput { Keep, Discard };

// Runs argv[0] from PATH with the arguments; its exit status, or -1 when it could not run or did not
// exit normally.
int runProgram(const std::vector<std::string>& argv, ErrorOutput errors = ErrorOutput::Keep);

// The bytes as lower-case hexadecimal digits (keys for the openssl command line).
std::string hex(const std::string& bytes);

} // namespace portico::testing
