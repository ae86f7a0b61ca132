// Reading a whole file, shared by the companion commands.
#pragma once

#include <string>

// The whole content of a file; false (errno set) when it cannot be read.
bool read_whole_file(const std::string& path, std::string& content);
