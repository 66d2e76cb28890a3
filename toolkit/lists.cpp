// List items in bulk, the value and tool tip each item may carry beside its
// text, and the user's ticks.
#include "toolkit/internal.h"
#include "toolkit/item_list.h"

namespace tk {

namespace {

// Null when the control's widget is not an item list. The functions below then do nothing or
// return an empty text.
detail::ItemListView* itemsOf(const Control::Impl& c) { return dynamic_cast<detail::ItemListView*>(c.widget.data()); }

}  // namespace

std::string Control::itemValue(int index) const
{
    auto* v = itemsOf(*d_);
    return v ? v->items().value(index) : std::string();
}

void Control::setItemValue(int index, const std::string& value)
{
    if (auto* v = itemsOf(*d_)) v->items().setValue(index, value);
}

std::string Control::itemToolTip(int index) const
{
    auto* v = itemsOf(*d_);
    return v ? v->items().toolTip(index) : std::string();
}

void Control::setItemToolTip(int index, const std::string& tip)
{
    if (auto* v = itemsOf(*d_)) v->items().setToolTip(index, tip);
}

// Replaces the handler set before; an empty function turns the notice off.
void Control::onItemChecked(std::function<void(int index)> f)
{
    if (auto* v = itemsOf(*d_)) v->items().userChecked = std::move(f);
}

void Control::insertItems(int index, const std::vector<std::string>& texts, const std::vector<std::string>& values)
{
    if (auto* v = itemsOf(*d_)) v->items().insertMany(index, texts, values);
}

void Control::removeItemsWhere(const std::function<bool(int index)>& drop)
{
    auto* v = itemsOf(*d_);
    if (!v) return;
    const int n = v->items().count();
    std::vector<int> rows;
    // Every index is judged before any row goes, so `drop` sees the numbering as it was, in
    // ascending order. `n` is read once, so `drop` must not add or remove items itself. Rows
    // appended but not yet shown are included.
    for (int i = 0; i < n; ++i)
        if (drop(i)) rows.push_back(i);
    v->removeRows(std::move(rows));
}

}  // namespace tk
