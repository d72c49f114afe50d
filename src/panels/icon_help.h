#pragma once

#include <optional>
#include <string>

namespace verdany {

// What a control says about itself on hover: a title (also its accessibility label), the key that does
// the same, a text and the section of the guide that explains more. Texts are localization keys.
struct IconHelp {
    std::string title;
    std::optional<std::string> key;
    std::string text;
    std::optional<std::string> guide;

    // The help shared by the plant cards and the time-lapse panel.
    static IconHelp timeLapse();
    static IconHelp share();
    static const char* deleteText();

    friend bool operator==(const IconHelp&, const IconHelp&) = default;
};

// The hover text of a help: the localized title with its key in brackets, and the localized text below.
std::string helpTip(const IconHelp& help);

}  // namespace verdany
