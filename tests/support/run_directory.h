// What the whole-program tests share: the dialogue's fixed texts and a fresh working
// directory with plots/data/ for every test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program_runner.h"

inline const std::string kMenu =
    "Welche Funktion soll minimiert werden?\n"
    "0:  2+x/3*sin((3*PI)/105 * x) + y/3*cos((6*PI)/105 * y)\n"
    "1:  (x-50.)*(x-50.) + (y-50.)*(y-50.)\n"
    "2:  (x-25.)*(x-75.)*(x-50.)*(x-50.)+(y-25.)*(y-75.)*(y-50.)*(y-50.)\n"
    "3: Abbrechen\n";
inline const std::string kCancelled = kMenu + "Abbruch durch Benutzer, Beende.\n";
inline const std::string kPrompts =
    "\nGroesse der Population? Anzahl der generierten Kinder pro Durchlauf? "
    "Anzahl der berechneten Generationen? ";
inline const std::string kStart = "Starte Berechnung...\n\n";

class RunDirectoryTest : public testing::Test {
  protected:
    void SetUp() override {
        directory_ = make_run_directory();
        options_.working_directory = directory_;
    }
    void TearDown() override {
        remove_tree(directory_);
    }
    std::string data_path(const std::string& name) const {
        return directory_ + "/plots/data/" + name;
    }
    std::vector<std::string> data_files() const {
        return list_directory(directory_ + "/plots/data");
    }
    // The regular data files by name, removed so that the next run starts clean; directories
    // and links a test put there stay.
    std::map<std::string, std::string> take_data_files() {
        std::map<std::string, std::string> files;
        for (const std::string& name : data_files()) {
            const auto status = std::filesystem::symlink_status(data_path(name));
            if (std::filesystem::is_regular_file(status)) {
                files[name] = read_file(data_path(name));
                std::filesystem::remove(data_path(name));
            }
        }
        return files;
    }

    std::string directory_;
    ProgramOptions options_;
};
