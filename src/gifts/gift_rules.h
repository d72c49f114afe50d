#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace verdany {

// The checks of the gift panel's two fields, which the service repeats. Texts arrive trimmed.

// The localization key to show when `email` is not an address to send a plant to: one "@" with
// something before it and a dot after it, at most 254 characters, no white space. None when it is.
std::optional<std::string> emailProblem(const std::string& email);

// The message rule (`messageRule`) when `message` is not acceptable: more than 300 Unicode scalars,
// more than 6 lines, "@", "#", "\" or "/", a control character other than the line feed, "www" or
// "http" in any case, or anything shaped like a web address (a word, a dot and two or more letters).
// None for an acceptable message, the empty one included.
std::optional<std::string> messageProblem(const std::string& message);

// The number of Unicode scalars of a UTF-8 text, as the counter shows them.
int64_t scalarCount(const std::string& text);

// The most scalars a message may have.
inline constexpr int64_t messageScalars = 300;

}  // namespace verdany
