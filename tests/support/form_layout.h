// Checks a window's table against the controls a test expects in it.
#pragma once

#include <span>

#include "toolkit/forms.h"

namespace zelko::testing {

struct ControlRow {
    const char* name;
    tk::Kind kind;
    tk::Rect rect;
    const char* parent = "";  // "": the window itself
    int page = 0;             // the tab page, for a control on a tab control
    bool visible = true;
};

// `form` holds exactly the controls of `rows`, each of its kind, at its place,
// under its parent and on its page, shown or hidden as the row says.
void expectControls(const tk::WindowSpec& form, std::span<const ControlRow> rows);

}  // namespace zelko::testing
