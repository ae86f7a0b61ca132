#include "data_files.h"

#include <algorithm>
#include <limits>

#include "file_lines.h"
#include "numbers.h"

namespace {

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return "";
    }
    const std::size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// The parts of a line between commas that stand outside quotes (' or ").
std::vector<std::string> comma_parts(std::string_view line) {
    std::vector<std::string> parts(1);
    char quote = 0;
    for (const char c : line) {
        if (quote == 0 && c == ',') {
            parts.emplace_back();
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = quote == 0 ? c : quote == c ? 0 : quote;
        }
        parts.back() += c;
    }
    return parts;
}

std::string unquoted(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::string at_line(const std::string& path, std::size_t line, const std::string& what) {
    return path + ", line " + std::to_string(line) + ": " + what;
}

bool read_keys(const std::string& path, std::size_t line, std::string_view text, InfoBlock& block,
               std::string& error) {
    for (const std::string& part : comma_parts(text)) {
        const std::size_t equals = part.find('=');
        if (equals == std::string::npos || trimmed(part.substr(0, equals)).empty()) {
            error = at_line(path, line, "'" + trimmed(part) + "' is not KEY = VALUE");
            return false;
        }
        block.keys[trimmed(part.substr(0, equals))] = unquoted(trimmed(part.substr(equals + 1)));
    }
    return true;
}

bool read_runs_line(const std::string& path, std::size_t line, std::string_view text,
                    InfoBlock& block, std::string& error) {
    const std::vector<std::string> parts = comma_parts(text);
    block.data_file = trimmed(parts.front());
    std::replace(block.data_file.begin(), block.data_file.end(), '\\', '/');
    block.data_line = line;
    if (block.data_file.empty()) {
        error = at_line(path, line, "no data file is named");
        return false;
    }
    for (std::size_t p = 1; p < parts.size(); ++p) {
        const std::string run = trimmed(parts[p]);
        if (run.empty()) {
            continue;
        }
        const std::size_t colon = run.find(':');
        const std::size_t bar = run.find('|');
        InfoRun info;
        if (colon == std::string::npos || bar == std::string::npos || bar < colon ||
            !read_whole(std::string_view(run).substr(colon + 1, bar - colon - 1),
                        info.evaluations)) {
            error = at_line(path, line, "'" + run + "' is not INSTANCE:EVALUATIONS|VALUE");
            return false;
        }
        info.instance = run.substr(0, colon);
        block.runs.push_back(info);
    }
    return true;
}

// The fields of a data line into fields, split at blanks and tabs; a header's quoted names
// whole. fields is kept from line to line, so that a line costs no allocation.
void split_fields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    std::size_t at = 0;
    while (at < line.size()) {
        if (line[at] == ' ' || line[at] == '\t') {
            ++at;
            continue;
        }
        std::size_t end = at;
        if (line[at] == '"') {
            end = line.find('"', at + 1);
            end = end == std::string_view::npos ? line.size() : end + 1;
        } else {
            while (end < line.size() && line[end] != ' ' && line[end] != '\t') {
                ++end;
            }
        }
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
}

bool read_value(std::string_view text, double& value) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    return read_decimal(text, value);
}

bool read_count(std::string_view text, long long& value) {
    if (read_whole(text, 1, std::numeric_limits<long long>::max(), value)) {
        return true;
    }
    // A logger may write a count as a decimal: 1e+06 or 100.0, if it is whole.
    double decimal = 0;
    if (!read_value(text, decimal) || decimal < 1 || decimal > 9e18 ||
        decimal != static_cast<double>(static_cast<long long>(decimal))) {
        return false;
    }
    value = static_cast<long long>(decimal);
    return true;
}

// The column of the first of names that the header holds, or npos.
std::size_t column_named(const std::vector<std::string_view>& header,
                         std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        for (std::size_t c = 0; c < header.size(); ++c) {
            if (header[c] == name) {
                return c;
            }
        }
    }
    return std::string::npos;
}

// Whether a line's first field is a number: a line of values, not a header.
bool starts_with_number(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    const std::size_t end = line.find_first_of(" \t", first);
    double ignored = 0;
    return first != std::string_view::npos &&
           read_value(line.substr(first, end == std::string_view::npos ? end : end - first),
                      ignored);
}

}  // namespace

bool read_info_file(const std::string& path, std::vector<InfoBlock>& blocks, std::string& error) {
    LineReader reader;
    if (!reader.open(path, error)) {
        return false;
    }
    std::string_view line;
    int part = 0;  // of the block being read: its keys, its comment, its runs
    while (reader.next(line, error)) {
        if (trimmed(line).empty()) {
            continue;
        }
        if (part == 0) {
            blocks.emplace_back();
            blocks.back().line = reader.number();
            if (!read_keys(path, reader.number(), line, blocks.back(), error)) {
                return false;
            }
        } else if (part == 1 && line.front() != '%') {
            error = at_line(path, reader.number(),
                            "a comment line beginning with '%' must follow "
                            "the line of keys");
            return false;
        } else if (part == 2 &&
                   !read_runs_line(path, reader.number(), line, blocks.back(), error)) {
            return false;
        }
        part = (part + 1) % 3;
    }
    if (!error.empty()) {
        return false;
    }
    if (part != 0) {
        error =
            at_line(path, reader.number(), "the file ends before the line naming its data file");
        return false;
    }
    if (blocks.empty()) {
        error = path + ": no meta-data in it";
        return false;
    }
    return true;
}

bool read_data_file(const std::string& path, DataLayout layout, const DataVisitor& visitor,
                    std::string& error) {
    LineReader reader;
    if (!reader.open(path, error)) {
        return false;
    }
    std::string_view line;
    std::vector<std::string_view> fields;
    bool in_run = false;
    std::size_t evaluations_column = layout == DataLayout::coco ? 0 : std::string::npos;
    std::size_t value_column = layout == DataLayout::coco ? 2 : std::string::npos;
    std::size_t columns = layout == DataLayout::coco ? 3 : 0;
    while (reader.next(line, error)) {
        const std::size_t number = reader.number();
        if (line.find_first_not_of(" \t") == std::string_view::npos) {
            continue;
        }
        const bool header =
            layout == DataLayout::coco ? line.front() == '%' : !starts_with_number(line);
        if (header) {
            if (layout == DataLayout::iohprofiler) {
                std::vector<std::string_view> names;
                split_fields(line, names);
                evaluations_column =
                    column_named(names, {"evaluations", "\"function evaluation\""});
                value_column = column_named(names, {"\"best-so-far f(x)\"", "raw_y"});
                columns = names.size();
                if (evaluations_column == std::string::npos || value_column == std::string::npos) {
                    error = at_line(path, number,
                                    "a header without the columns of the evaluations "
                                    "(evaluations or \"function evaluation\") and the value "
                                    "(raw_y or \"best-so-far f(x)\")");
                    return false;
                }
            }
            if (!visitor.begin_run(number, error)) {
                return false;
            }
            in_run = true;
            continue;
        }
        if (!in_run) {
            error = at_line(path, number, "a line of values before the first run's header");
            return false;
        }
        split_fields(line, fields);
        if (fields.size() < columns) {
            error = at_line(path, number,
                            std::to_string(fields.size()) + " fields where the run's header has " +
                                std::to_string(columns) + ": the line is not whole");
            return false;
        }
        long long evaluations = 0;
        double value = 0;
        if (!read_count(fields[evaluations_column], evaluations)) {
            error = at_line(path, number,
                            "'" + std::string(fields[evaluations_column]) +
                                "' is not a count of evaluations (a whole number above 0)");
            return false;
        }
        if (!read_value(fields[value_column], value)) {
            error = at_line(path, number,
                            "'" + std::string(fields[value_column]) + "' is not a number");
            return false;
        }
        if (!visitor.point(number, evaluations, value, error)) {
            return false;
        }
    }
    return error.empty();
}

std::string beside(const std::string& meta_path, const std::string& named) {
    return !named.empty() && named.front() == '/' ? named : folder_of(meta_path) + "/" + named;
}

bool read_listed_runs(RunsReading& reading, const SettingDescription& description,
                      const Place& meta, const std::string& data_path, DataLayout layout,
                      const std::vector<InfoRun>& listed, std::string& error) {
    const std::string key = description.objective + '\n' + description.dimension + '\n' +
                            description.algorithm + '\n' + description.program;
    SettingDraft* setting = setting_of(reading, key, "", description, meta, error);
    if (setting == nullptr) {
        return false;
    }
    const std::size_t s = static_cast<std::size_t>(setting - reading.settings.data());
    const std::size_t file = add_source(reading, data_path, false);
    std::size_t runs = 0;  // of the data file
    const auto run_count = [&]() {
        return std::to_string(runs) + " runs where " + place_text(reading, meta, "") + " lists " +
               std::to_string(listed.size());
    };
    DataVisitor visitor;
    visitor.begin_run = [&](std::size_t line, std::string& failure) {
        if (runs == listed.size()) {
            ++runs;
            failure = data_path + ", line " + std::to_string(line) + ": more " + run_count();
            return false;
        }
        SettingDraft& draft = reading.settings[s];
        const InfoRun& info = listed[runs++];
        std::size_t number = 1;
        while (draft.run_of_seed.count(instance_seed(info.instance, number)) > 0) {
            ++number;
        }
        const std::string seed = instance_seed(info.instance, number);
        draft.run_of_seed.emplace(seed, draft.runs.size());
        draft.runs.push_back(
            {seed, {file, line}, {file, line}, {}, {}, {}, true, info.evaluations});
        return true;
    };
    visitor.point = [&](std::size_t line, long long evaluations, double value,
                        std::string& failure) {
        SettingDraft& draft = reading.settings[s];
        return extend_run(reading, draft.runs.back(), draft, {file, line}, evaluations, value,
                          Logging::data_lines, failure);
    };
    if (!read_data_file(data_path, layout, visitor, error)) {
        if (error.rfind("cannot read", 0) == 0) {
            error = place_text(reading, meta, "") + ": its data file " + error.substr(12);
        }
        return false;
    }
    for (std::size_t r = reading.settings[s].runs.size() - runs;
         r < reading.settings[s].runs.size(); ++r) {
        if (reading.settings[s].runs[r].evaluations.empty()) {
            error = place_text(reading, reading.settings[s].runs[r].first, "") +
                    ": a run without a line of values";
            return false;
        }
    }
    if (runs != listed.size()) {
        error = data_path + ": " + run_count();
        return false;
    }
    return true;
}

std::vector<std::string> info_files_at(const std::string& path) {
    if (!is_folder(path)) {
        return {path};
    }
    std::vector<std::string> paths;
    for (const std::string& name : files_ending_in(path, ".info")) {
        paths.push_back(path + "/" + name);
    }
    return paths;
}

bool info_is_coco(const std::string& path) {
    const std::vector<std::string> files = info_files_at(path);
    std::vector<InfoBlock> blocks;
    std::string error;
    if (files.empty() || files.front().size() < 5 ||
        files.front().compare(files.front().size() - 5, 5, ".info") != 0 ||
        !read_info_file(files.front(), blocks, error)) {
        return false;
    }
    LineReader reader;
    std::string_view line;
    if (reader.open(beside(files.front(), blocks.front().data_file), error) &&
        reader.next(line, error)) {
        return !line.empty() && line.front() == '%';
    }
    return blocks.front().keys.count("Precision") > 0 ||
           blocks.front().keys.count("coco_version") > 0;
}

bool read_info_runs(const std::string& path, DataLayout layout,
                    void (*describe)(const InfoBlock& block, SettingDescription& description),
                    RunsReading& reading, std::string& error) {
    for (const std::string& info : info_files_at(path)) {
        std::vector<InfoBlock> blocks;
        if (!read_info_file(info, blocks, error)) {
            return false;
        }
        const std::size_t file = add_source(reading, info, false);
        for (const InfoBlock& block : blocks) {
            const auto key = [&block](const char* name) {
                const auto found = block.keys.find(name);
                return found == block.keys.end() ? std::string() : found->second;
            };
            SettingDescription description;
            description.objective = key("funcId");
            description.dimension = key("DIM");
            description.algorithm = key("algId");
            description.program = key("program");
            description.population = key("population");
            description.children = key("children");
            description.generations = key("generations");
            if (description.objective.empty() || description.algorithm.empty()) {
                error = info + ", line " + std::to_string(block.line) +
                        ": the meta-data need funcId and algId";
                return false;
            }
            describe(block, description);
            if (reading.options.maximise && description.direction_stated && !description.maximise) {
                error = info + ", line " + std::to_string(block.line) +
                        ": the meta-data say the function is minimised, and --maximise says "
                        "otherwise";
                return false;
            }
            if (!description.direction_stated) {
                description.maximise = reading.options.maximise;
            }
            if (!read_listed_runs(reading, description, {file, block.data_line},
                                  beside(info, block.data_file), layout, block.runs, error)) {
                return false;
            }
        }
    }
    return true;
}
