// The rules every command's options follow, in one place.
#pragma once

#include <set>
#include <string>

// "" the first time an option is given; its refusal when it comes again, as nobody can tell
// which of two values was meant. given collects the names seen so far, with their dashes.
std::string refuse_given_twice(const std::string& name, std::set<std::string>& given);
