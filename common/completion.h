// bash completion made from a command's own option table, so that it cannot drift from it.
#pragma once

#include <string>
#include <vector>

// What an option takes as its value, and so what the value completes to.
enum class ValueKind {
    kNone,    // a flag: no value
    kText,    // a number or a text: nothing to offer
    kWords,   // one of the words
    kList,    // comma-separated words, each completed after the last comma
    kFile,    // a file name
    kFolder,  // a folder name
};

struct OptionSyntax {
    std::string name;  // with its dashes: "--program"
    ValueKind value = ValueKind::kNone;
    std::vector<std::string> words;
};

// The bash completion script of a command: its options in both spellings (--x VALUE and
// --x=VALUE) and what each value completes to. Installed under the command's own name in
// bash-completion's completions folder, which loads it when the command is first completed.
std::string bash_completion_script(const std::string& command,
                                   const std::vector<OptionSyntax>& options);
