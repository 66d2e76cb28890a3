/*
 * Compares a form's table with the expected rows using non-fatal checks, so one run reports every
 * mismatch.
 */
#include "tests/support/form_layout.h"

#include <gtest/gtest.h>

namespace zelko::testing {

void expectControls(const tk::WindowSpec& form, std::span<const ControlRow> rows)
{
    // With distinct names, equal counts and every row found leave no room for an extra control.
    EXPECT_EQ(form.controls.size(), rows.size()) << form.name;
    for (const ControlRow& row : rows) {
        const tk::ControlSpec* c = form.find(row.name);
        if (c == nullptr) {
            ADD_FAILURE() << row.name << " is not in " << form.name;
            continue;
        }
        EXPECT_EQ(c->kind, row.kind) << row.name;
        EXPECT_EQ(c->rect, row.rect) << row.name;
        EXPECT_EQ(c->parent, row.parent) << row.name;
        // Controls directly on the window have no page to compare.
        if (*row.parent) {
            EXPECT_EQ(c->page, row.page) << row.name;
        }
        EXPECT_EQ(c->visible, row.visible) << row.name;
    }
}

}  // namespace zelko::testing
