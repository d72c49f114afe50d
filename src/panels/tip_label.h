#pragma once

#include <optional>
#include <string>

class QWidget;

namespace verdany {

class RichLabel;

// The label of hover tips and confirmations, texts as given: the title in 12-point semibold; after it,
// when a key is given, three spaces and the key in an 11-point medium monospaced font of the secondary
// colour; when the detail is not empty, on a line of its own 3 points below, the detail in 11 points of
// the secondary colour. The caller sets its preferred maximum width.
RichLabel* tipLabel(const std::string& title, const std::optional<std::string>& key,
                    const std::string& detail, QWidget* parent = nullptr);

}  // namespace verdany
