#pragma once

#include <stdexcept>
#include <string>

namespace verdany {

// A failure of a film that the caller shows to the user: `what()` is the user's text, in Italian.
class TimeLapseError : public std::runtime_error {
public:
    enum class Kind { write, noHistory, noStates, noRenderer, cancelled };

    // "Non riesco a scrivere: " and `text`, usually a path and the reason.
    static TimeLapseError write(const std::string& text);
    static TimeLapseError noHistory();
    static TimeLapseError noStates();
    static TimeLapseError noRenderer();
    static TimeLapseError cancelled();

    Kind kind() const { return kind_; }
    std::string description() const { return what(); }
    // What `write` was given, without the prefix; empty for the other kinds.
    const std::string& detail() const { return detail_; }

private:
    TimeLapseError(Kind kind, const std::string& text, std::string detail)
        : std::runtime_error(text), kind_(kind), detail_(std::move(detail)) {}

    Kind kind_;
    std::string detail_;
};

}  // namespace verdany
