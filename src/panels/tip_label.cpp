/*
 * Turns a title, an optional key and a detail into styled text runs and hands them to one label in
 * reading order.
 */
#include "panels/tip_label.h"

#include <vector>

#include "panels/label_style.h"
#include "panels/rich_label.h"

namespace verdany {

RichLabel* tipLabel(const std::string& title, const std::optional<std::string>& key,
                    const std::string& detail, QWidget* parent) {
    std::vector<TextRun> runs{
        {.text = title, .font = systemFont(12, QFont::DemiBold), .color = labelColor()}};
    // A key that is present but empty still adds its three spaces.
    if (key) {
        runs.push_back({.text = "   " + *key,
                        .font = monospacedFont(11, QFont::Medium),
                        .color = secondaryLabelColor()});
    }
    if (!detail.empty()) {
        runs.push_back({.text = detail,
                        .font = systemFont(11),
                        .color = secondaryLabelColor(),
                        .newParagraph = true,
                        .spacingBefore = 3});
    }
    // With a parent, Qt deletes the label along with it; without one the caller owns it.
    auto* label = new RichLabel(parent);
    label->setRuns(runs);
    return label;
}

}  // namespace verdany
