// A fresh empty folder for one test, removed with it.
#pragma once

#include <string>

#include "program_runner.h"

struct ScratchFolder {
    ScratchFolder() = default;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        remove_tree(path);
    }
    const std::string path = make_temporary_directory();
};
