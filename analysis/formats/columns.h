// The column lists of the CSV files: each column defined once, by its name and how its value
// is written (and read back, where a reader takes it), so that a file's header and its rows
// cannot disagree. Written in the one dialect of common/csv.h.
#pragma once

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "csv.h"
#include "parallel.h"
#include "whole_file.h"

// A column of a CSV file whose lines are rows of type Row.
template <typename Row>
struct Column {
    std::string_view name;
    // Appends the row's value as text, unquoted. Null for a column that only readers take.
    void (*write)(const Row& row, std::string& text);
    // Takes the value back into the row; false when the text is malformed. Null for a column
    // that nothing reads. The text lives as long as the row is read.
    bool (*read)(const std::string& text, Row& row);
    // A reader does without the column when the header has none.
    bool optional = false;
    // What the reader takes, for the message about a value it refuses: "'TEXT' is not TAKES";
    // "empty" when it says nothing.
    std::string_view takes = "";
};

template <typename Row>
using Table = std::vector<Column<Row>>;

// The parts one after the other.
template <typename Row>
Table<Row> joined(const std::vector<Table<Row>>& parts) {
    Table<Row> table;
    for (const Table<Row>& part : parts) {
        table.insert(table.end(), part.begin(), part.end());
    }
    return table;
}

inline void append_whole(std::string& text, long long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

// The setting's columns after its objective.
template <typename Row>
Table<Row> description_columns() {
    return {
        {"program", [](const Row& r, std::string& t) { t += r.setting.program; }, nullptr},
        // Empty where the data give none (a table of another algorithm), never a made-up 0.
        {"population",
         [](const Row& r, std::string& t) {
             if (r.setting.given_population) {
                 append_whole(t, r.setting.population);
             }
         },
         nullptr},
        {"children",
         [](const Row& r, std::string& t) {
             if (r.setting.given_children) {
                 append_whole(t, r.setting.children);
             }
         },
         nullptr},
        {"generations",
         [](const Row& r, std::string& t) {
             if (r.setting.given_generations) {
                 append_whole(t, r.setting.generations);
             }
         },
         nullptr},
    };
}

// The setting's own columns, as the files that name a setting write them after its id.
template <typename Row>
Table<Row> setting_columns() {
    Table<Row> table = {{"objective",
                         [](const Row& r, std::string& t) { append_whole(t, r.setting.objective); },
                         nullptr}};
    const Table<Row> description = description_columns<Row>();
    table.insert(table.end(), description.begin(), description.end());
    return table;
}

// Appends the row's fields with their separators, each quoted where it must be when quoted.
template <typename Row>
void append_fields(std::string& text, const Table<Row>& table, const Row& row, bool quoted) {
    bool first = true;
    for (const Column<Row>& column : table) {
        if (column.write == nullptr) {
            continue;
        }
        if (!first) {
            text += ',';
        }
        first = false;
        const std::size_t start = text.size();
        column.write(row, text);
        if (quoted) {
            text.replace(start, std::string::npos, csv_field(std::string_view(text).substr(start)));
        }
    }
}

// The header line, with its line end.
template <typename Row>
std::string csv_header(const Table<Row>& table) {
    std::vector<std::string> names;
    for (const Column<Row>& column : table) {
        if (column.write != nullptr) {
            names.emplace_back(column.name);
        }
    }
    return csv_line(names);
}

// The number of columns a writer writes.
template <typename Row>
std::size_t written_columns(const Table<Row>& table) {
    return static_cast<std::size_t>(std::count_if(
        table.begin(), table.end(), [](const Column<Row>& c) { return c.write != nullptr; }));
}

// Appends a line per row of [first, last), each value quoted as csv_field quotes it.
template <typename Row>
void append_csv_rows(std::string& text, const Table<Row>& table, const Row* first,
                     const Row* last) {
    const std::size_t start = text.size();
    for (const Row* row = first; row != last; ++row) {
        append_fields(text, table, *row, false);
        text += '\n';
    }
    // One look at all the lines: when their separators and line ends are all they hold of what
    // needs quotes, no field needs them; else they are written again, field by field.
    if (csv_special_characters(std::string_view(text).substr(start)) !=
        static_cast<std::size_t>(last - first) * written_columns(table)) {
        text.resize(start);
        for (const Row* row = first; row != last; ++row) {
            append_fields(text, table, *row, true);
            text += '\n';
        }
    }
}

template <typename Row>
void append_csv_rows(std::string& text, const Table<Row>& table, const std::vector<Row>& rows) {
    append_csv_rows(text, table, rows.data(), rows.data() + rows.size());
}

// So many rows make a block of text, made side by side with other blocks.
inline constexpr std::size_t kRowsABlock = 2048;

// The header and a line per row into out, the blocks of rows made on the pool: the text of
// csv_text, as a field is quoted where it must be whatever the rows around it.
template <typename Row>
void make_csv(PiecewiseText& out, const Table<Row>& table, const std::vector<Row>& rows) {
    out.text += csv_header(table);
    make_blocks_in_parallel(out, (rows.size() + kRowsABlock - 1) / kRowsABlock,
                            [&](std::size_t block, std::string& text) {
                                const std::size_t first = block * kRowsABlock;
                                const std::size_t last = std::min(rows.size(), first + kRowsABlock);
                                append_csv_rows(text, table, rows.data() + first,
                                                rows.data() + last);
                            });
}

// The header and a line per row.
template <typename Row>
std::string csv_text(const Table<Row>& table, const std::vector<Row>& rows) {
    std::string text = csv_header(table);
    append_csv_rows(text, table, rows);
    return text;
}

// Reads CSV text into one row per line, each column of the table that has a reader taken from
// the header's column of its name; errors name no file.
template <typename Row>
bool read_csv_text(std::string_view text, const Table<Row>& table, std::vector<Row>& rows,
                   std::string& error) {
    Csv csv;
    if (!parse_csv(text, csv, error)) {
        return false;
    }
    std::vector<std::pair<const Column<Row>*, std::size_t>> read;  // column, its field
    for (const Column<Row>& column : table) {
        const auto found = std::find(csv.header.begin(), csv.header.end(), column.name);
        if (column.read != nullptr && found == csv.header.end()) {
            error = "no column " + std::string(column.name);
            return false;
        }
        if (column.read != nullptr) {
            read.emplace_back(&column, static_cast<std::size_t>(found - csv.header.begin()));
        }
    }
    rows.assign(csv.rows.size(), Row());
    for (std::size_t r = 0; r < csv.rows.size(); ++r) {
        for (const auto& [column, field] : read) {
            if (!column->read(csv.rows[r][field], rows[r])) {
                const std::string line = csv_line(csv.rows[r]);
                error = "malformed line '" + line.substr(0, line.size() - 1) + "'";
                return false;
            }
        }
    }
    return true;
}

// read_csv_text of the file at path; errors name it.
template <typename Row>
bool read_csv_rows(const std::string& path, const Table<Row>& table, std::vector<Row>& rows,
                   std::string& error) {
    std::string text;
    if (!read_whole_file(path, text) || text.empty()) {
        error = "cannot read " + path;
        return false;
    }
    if (!read_csv_text(text, table, rows, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// The columns of a table that a reader takes, each with its field in a header.
template <typename Row>
using FoundColumns = std::vector<std::pair<const Column<Row>*, std::size_t>>;

// Finds in the header each column of the table that has a reader. "" when every column that is
// not optional is there, else the line naming the first that is missing or a name that the
// header gives twice.
template <typename Row>
std::string find_columns(const std::vector<std::string>& header, const Table<Row>& table,
                         FoundColumns<Row>& found) {
    std::vector<std::string> names = header;
    std::sort(names.begin(), names.end());
    const auto twice = std::adjacent_find(names.begin(), names.end());
    if (twice != names.end()) {
        return "column " + *twice + ": the header names it twice";
    }
    found.clear();
    for (const Column<Row>& column : table) {
        if (column.read == nullptr) {
            continue;
        }
        const auto at = std::find(header.begin(), header.end(), column.name);
        if (at != header.end()) {
            found.emplace_back(&column, static_cast<std::size_t>(at - header.begin()));
        } else if (!column.optional) {
            return "column " + std::string(column.name) + ": the header has no such column";
        }
    }
    return "";
}

// Reads the found columns of a record into row. "" or the line "column NAME: 'TEXT' is not
// TAKES" (or "empty") of the first value refused.
template <typename Row>
std::string read_found_columns(const std::vector<std::string>& record,
                               const FoundColumns<Row>& found, Row& row) {
    for (const auto& [column, field] : found) {
        if (!column->read(record[field], row)) {
            return "column " + std::string(column->name) + ": " +
                   (column->takes.empty()
                        ? std::string("empty")
                        : "'" + record[field] + "' is not " + std::string(column->takes));
        }
    }
    return "";
}

// Reads CSV text row by row, without holding its rows: the header finds the table's columns
// (find_columns), then each data row (from 1) is read into a fresh Row and handed to
// visit(row, number). False with error "row R, column C: ..." when a row is malformed or has
// more or fewer fields than the header, or when visit fails (it sets error itself).
template <typename Row, typename Visit>
bool visit_rows(std::string_view text, const Table<Row>& table, Visit visit, std::string& error) {
    std::vector<std::string> header;
    FoundColumns<Row> found;
    std::size_t number = 0;  // the data row being read
    const auto at = [&number](const std::string& message) {
        return "row " + std::to_string(number) + ", " + message;
    };
    const auto each = [&](std::vector<std::string>& record, std::size_t) {
        if (number == 0) {
            header = record;
            error = find_columns(header, table, found);
            if (!error.empty()) {
                error = at(error);
                return false;
            }
            number = 1;
            return true;
        }
        if (record.size() < header.size()) {
            error = at("column " + header[record.size()] + ": missing: the row has " +
                       std::to_string(record.size()) + " fields where the header has " +
                       std::to_string(header.size()));
            return false;
        }
        if (record.size() > header.size()) {
            error = at("column " + std::to_string(header.size() + 1) + ": beyond the header's " +
                       std::to_string(header.size()) + " columns");
            return false;
        }
        Row row;
        error = read_found_columns(record, found, row);
        if (!error.empty()) {
            error = at(error);
            return false;
        }
        const bool visited = visit(row, number);
        ++number;
        return visited;
    };
    std::string csv_error;
    if (!visit_csv_records(text, each, csv_error)) {
        if (error.empty()) {
            error = at(csv_error);
        }
        return false;
    }
    return true;
}
