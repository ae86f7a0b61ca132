#include "outputs.h"

#include "picture_plan.h"
#include "plot_data.h"
#include "text.h"
#include "texts.h"

PlannedOutputs planned_outputs(const RunsTable& table, const std::vector<int>& same,
                               const std::string& folder,
                               const std::optional<std::string>& data_folder,
                               const std::vector<std::string>& shown, bool programs) {
    PlannedOutputs outputs;
    outputs.analysis = std::make_unique<const Analysis>(analyse(table, same, programs));
    const Analysis& analysis = *outputs.analysis;
    outputs.files = result_files(folder, table, analysis, programs);
    outputs.table_text = outputs.files.back().make;
    outputs.judging = judging_text(analysis.conclusions);
    if (data_folder) {
        PicturePlan plan = plan_pictures(*data_folder, table, analysis, shown);
        outputs.files.push_back({folder_path(folder, kPicturePlanFile),
                                 [plan_text = picture_plan_text(plan.jobs)](PiecewiseText& out) {
                                     out.text += plan_text;
                                 }});
        outputs.data = std::move(plan.data);
        outputs.jobs = std::move(plan.jobs);
    }
    return outputs;
}
