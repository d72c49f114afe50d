#pragma once

#include "panels/icon_help.h"

class QWidget;

namespace verdany {

// A view that explains itself in a hover tip: its help, and whether the tip shows even while the user
// has turned hover help off. Only views adopt it.
class HelpView {
public:
    virtual ~HelpView() = default;

    virtual const IconHelp& help() const = 0;
    virtual bool alwaysHelp() const = 0;
    // The view itself.
    virtual QWidget& helpWidget() = 0;
};

}  // namespace verdany
