#include "tables.h"

std::string settings_csv_text(const std::vector<Setting>& settings,
                              const std::vector<KnownMinimum>& minima) {
    std::string text = csv_header(kSettingsColumns) + "\n";
    for (std::size_t s = 0; s < settings.size(); ++s) {
        const Setting& setting = settings[s];
        std::vector<std::string> fields(kSettingsColumns.size());
        fields[kSettingsSetting] = setting_id(setting);
        fields[kSettingsObjective] = std::to_string(setting.objective);
        fields[kSettingsProgram] = setting.program;
        fields[kSettingsPopulation] = std::to_string(setting.population);
        fields[kSettingsChildren] = std::to_string(setting.children);
        fields[kSettingsGenerations] = std::to_string(setting.generations);
        fields[kSettingsKnownMinimum] = minima[s].printed;
        fields[kSettingsKnownX] = minima[s].x;
        fields[kSettingsKnownY] = minima[s].y;
        text += csv_line(fields);
    }
    return text;
}

bool read_settings_csv(const std::string& path, std::vector<SettingRow>& rows, std::string& error) {
    std::vector<std::string> header, lines;
    std::array<std::size_t, kSettingsColumns.size()> at{};
    if (!read_csv(path, kSettingsColumns, header, at, lines, error)) {
        return false;
    }
    rows.clear();
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = split(line, ',');
        const auto whole = [&](SettingsColumn column, long long& value) {
            const std::string& text = fields[at[column]];
            if (!all_digits(text) || text.size() > 10) {
                return false;
            }
            value = std::stoll(text);
            return true;
        };
        Setting setting;
        long long objective = 0;
        setting.program = fields.size() == header.size() ? fields[at[kSettingsProgram]] : "";
        if (fields.size() != header.size() || !whole(kSettingsObjective, objective) ||
            !whole(kSettingsPopulation, setting.population) ||
            !whole(kSettingsChildren, setting.children) ||
            !whole(kSettingsGenerations, setting.generations) ||
            fields[at[kSettingsSetting]].empty()) {
            error = path + ": malformed line '" + line + "'";
            return false;
        }
        setting.objective = static_cast<int>(objective);
        rows.push_back({fields[at[kSettingsSetting]],
                        setting,
                        {fields[at[kSettingsKnownMinimum]], fields[at[kSettingsKnownX]],
                         fields[at[kSettingsKnownY]]}});
    }
    return true;
}
