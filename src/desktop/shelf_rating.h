#pragma once

#include <string>

namespace verdany {

// One rating row of a shelf card: its label, localized, and its level in half steps from 0 to 5.
struct ShelfRating {
    std::string label;
    double level = 0;

    friend bool operator==(const ShelfRating&, const ShelfRating&) = default;
};

}  // namespace verdany
