#pragma once

#include <string>
#include <vector>

#include "panels/rich_label.h"

namespace verdany {

// The text of the credits panel, one paragraph per run: the version, the makers, the growth model and
// its paper, the acknowledgements, the end-user agreement and the licences of the libraries the
// program links. Localized except the paper's citation and the libraries' notice.
std::vector<TextRun> creditsText(const std::string& version);

}  // namespace verdany
