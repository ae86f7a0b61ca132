// What the reader of every input format makes: the settings it finds with their runs as they
// come, point by point, and the table of runs that they become once every run of every path is
// read.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runs.h"

// The known minimum of an objective and program as a report would print it, or "" when none is
// known; asked for the settings whose data give none.
using MinimumOf =
    std::function<std::string(const std::string& objective, const std::string& program)>;

// What the command line says of runs whose data do not say it themselves.
struct ReadOptions {
    bool maximise = false;      // --maximise: higher values are better
    std::string known_optimum;  // --known-optimum as given, "" without
};

// A file the runs come from. rows: a CSV table, whose places are its data rows (from 1) and a
// column; else its lines (from 1).
struct SourceFile {
    std::string path;
    bool rows = false;
};

// Where something was read: its file (in RunsReading::files) and its row or line.
struct Place {
    std::size_t file = 0;
    std::size_t line = 0;
};

// A table of runs as read: its runs, for each setting an earlier one whose runs are identical
// (or -1), the files they came from and where each setting was first read.
struct ReadTable {
    RunsTable table;
    std::vector<int> same;
    std::vector<SourceFile> files;
    std::vector<Place> first_places;
};

// The place as messages give it: "PATH: row R, column COLUMN" in a table, else "PATH, line L".
std::string place_text(const std::vector<SourceFile>& files, const Place& place,
                       const std::string& column);

// What every point of a setting says of it alike.
struct SettingDescription {
    std::string objective;  // its label as the data write it: a study's number, a function's id
    std::string dimension;  // where the data give one; it joins the label when runs have several
    std::string algorithm;  // in the field's formats: with the objective it names the setting
    std::string program;
    std::string population;  // N, M and G as the data write them; "" where they have none
    std::string children;
    std::string generations;
    std::string known;  // the known optimum as the data give it, or ""
    bool maximise = false;
    bool direction_stated = false;  // the data say which way they optimise
};

// How a format logs the points of a run. A table's rows may come in any order: they are sorted
// by their evaluations once every row is read, and an evaluation logged twice with two values
// is refused. A data file's lines follow the run: its evaluations never go back, and an
// evaluation logged again keeps the least value.
enum class Logging { table_rows, data_lines };

struct RunDraft {
    std::string seed;
    Place first;
    Place last;
    std::vector<long long> evaluations;
    std::vector<double> values;  // logged at each point, maximised values negated
    std::vector<Place> places;   // of each point, where a table's rows log them
    bool rising = true;          // each point came after the one before it
    long long end = 0;           // the run's own end, where it goes on beyond its last point
};

struct SettingDraft {
    std::string id;  // "" where the data name the setting by its objective and algorithm
    SettingDescription description;
    Place first;
    std::vector<RunDraft> runs;
    std::map<std::string, std::size_t> run_of_seed;
};

// The runs read so far, and how to name what is wrong in them.
struct RunsReading {
    ReadOptions options;
    std::vector<SourceFile> files;
    std::string seed_column = "seed";  // as messages name it
    bool known_varies = false;         // the known minimum is derived anew on every row
    std::vector<SettingDraft> settings;
    std::map<std::string, std::size_t> setting_of_key;
    // The rows of a run mostly follow each other: the last row's run is looked up first.
    std::string last_key;
    std::size_t last_setting = 0;
    std::string last_seed;
    std::size_t last_run = 0;
};

// Adds a file that runs come from; its index for places.
std::size_t add_source(RunsReading& reading, const std::string& path, bool rows);

// place_text of the files read.
std::string place_text(const RunsReading& reading, const Place& place, const std::string& column);

// The setting that key tells apart (the id, or what makes it unique in its format), added with
// its description when it is new. Null with error when the description differs from the
// setting's first one.
SettingDraft* setting_of(RunsReading& reading, const std::string& key, const std::string& id,
                         const SettingDescription& description, const Place& place,
                         std::string& error);

// Extends a run by one logged point: value as the data give it, negated where the setting
// maximises, as the format logs it. False with error "PLACE: ..." where a data file's
// evaluations go back.
bool extend_run(const RunsReading& reading, RunDraft& run, const SettingDraft& setting,
                const Place& place, long long evaluations, double value, Logging logging,
                std::string& error);

// One point of a run of a table, row by row (in any order): key tells settings apart. False with
// error "PLACE: ..." when the row describes its setting otherwise than its first row.
bool add_point(RunsReading& reading, const std::string& key, const std::string& id,
               const SettingDescription& description, const std::string& seed, const Place& place,
               long long evaluations, double value, std::string& error);

// The seed of a run of the field's formats: its instance and its number among the runs of that
// instance, "INSTANCE-NUMBER".
std::string instance_seed(const std::string& instance, std::size_t number);

// The table of the runs read, with the target already in read.table, its settings in canonical
// order and each one's runs by seed. False with error one line naming the file and line when
// two settings would get one name, the settings of an objective disagree on their direction,
// a run logs one evaluation twice with different values, or a setting has no known optimum
// while its target is not absolute. Settings of one objective and program that do not share
// their seeds are compared as independent samples.
bool build_table(RunsReading& reading, const MinimumOf& minimum_of, ReadTable& read,
                 std::string& error);
