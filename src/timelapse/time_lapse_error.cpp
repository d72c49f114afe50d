/*
 * Builds each kind of film failure with its Italian text for the user, leaving the detail empty
 * except for a failed write.
 */
#include "timelapse/time_lapse_error.h"

namespace verdany {

TimeLapseError TimeLapseError::write(const std::string& text) {
    // The text goes in twice: behind the prefix for the user, and bare for `detail`.
    return {Kind::write, "Non riesco a scrivere: " + text, text};
}

TimeLapseError TimeLapseError::noHistory() {
    return {Kind::noHistory, "La pianta non ha ancora una storia.", {}};
}

TimeLapseError TimeLapseError::noStates() {
    return {Kind::noStates, "Nessuno stato nel tratto scelto.", {}};
}

// Films are drawn with OpenGL here; the text names it.
TimeLapseError TimeLapseError::noRenderer() {
    return {Kind::noRenderer, "OpenGL non disponibile.", {}};
}

TimeLapseError TimeLapseError::cancelled() {
    return {Kind::cancelled, "Annullato.", {}};
}

}  // namespace verdany
