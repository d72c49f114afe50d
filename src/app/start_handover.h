#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/instance_channel.h"

namespace verdany {

// A link as the log may show it: a gift code only by its start, a sign-in token never, any other link
// without its query and cut short.
std::string describeLink(const std::string& link);

// A start's request as the log shows it: the wish for the menu, or each link as `describeLink` shows it.
std::string describeStartRequest(const StartRequest& request);

// Hands what this start was asked to do to the copy listening at `socket` through `forward` (an empty
// text when it arrived): the links it was started with that keep within the limits, each other link
// named in the log as refused, or for a plain start the wish to see the menu. True when the running
// copy got the request or nothing was left to send, so that this start quits without an alert.
bool handOverStart(
    const std::filesystem::path& socket, const std::vector<std::string>& links,
    const std::function<std::string(const std::filesystem::path&, const StartRequest&)>& forward);

}  // namespace verdany
