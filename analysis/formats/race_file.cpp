#include "race_file.h"

#include "texts.h"

const Table<RaceRow>& race_table() {
    using Row = RaceRow;
    static const Table<Row> table = {
        {"round", [](const Row& r, std::string& t) { append_whole(t, r.line.round); }, nullptr},
        {"setting", [](const Row& r, std::string& t) { t += r.id; }, nullptr},
        {"objective", [](const Row& r, std::string& t) { t += r.objective; }, nullptr},
        {"program", [](const Row& r, std::string& t) { t += r.program; }, nullptr},
        {"seeds", [](const Row& r, std::string& t) { append_whole(t, r.line.seeds); }, nullptr},
        {"statistic", [](const Row& r, std::string& t) { t += format_value(r.line.statistic); },
         nullptr},
        {"p", [](const Row& r, std::string& t) { t += format_value(r.line.comparison.p_value); },
         nullptr},
        {"level", [](const Row& r, std::string& t) { t += format_value(r.level); }, nullptr},
        {"decision",
         [](const Row& r, std::string& t) { t += race_decision_words(r.line.decision); }, nullptr},
        {"left_in_round",
         [](const Row& r, std::string& t) {
             if (r.left_in > 0) {
                 append_whole(t, r.left_in);
             }
         },
         nullptr},
    };
    return table;
}

std::string race_csv_text(const RunsTable& table, const Race& race) {
    std::vector<RaceRow> rows;
    for (const RaceLine& line : race.lines) {
        const SettingFacts& facts = table.settings[line.setting];
        rows.push_back({line, facts.id, facts.objective, table.grid[line.setting].program,
                        race_level(race.plan), race.left_in[line.setting]});
    }
    return csv_text(race_table(), rows);
}
