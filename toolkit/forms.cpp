/*
 * Finds a control's spec by exact name; the first of duplicates wins, null if none.
 */
#include "toolkit/forms.h"

namespace tk {

const ControlSpec* WindowSpec::find(const std::string& controlName) const
{
    for (const auto& c : controls)
        if (c.name == controlName) return &c;
    return nullptr;
}

}  // namespace tk
