// List items in bulk, and the value each item may carry beside its text.
#include <QListWidget>

#include <algorithm>

#include "toolkit/internal.h"

namespace tk {

namespace {

// Where controls.cpp keeps an item's exact bytes, and where its value goes.
constexpr int kBytesRole = Qt::UserRole;
constexpr int kValueRole = Qt::UserRole + 1;

QListWidget* listOf(const Control::Impl& c) { return qobject_cast<QListWidget*>(c.widget); }

QByteArray bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// Fully made before it joins the list: data set on an item in a list costs a
// change notice, and a lookup of its row, each time.
QListWidgetItem* makeItem(bool checkable, const std::string& text, const std::string& value)
{
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setData(kBytesRole, bytes(text));
    if (!value.empty()) item->setData(kValueRole, bytes(value));
    if (checkable) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return item;
}

}  // namespace

std::string Control::itemValue(int index) const
{
    auto* l = listOf(*d_);
    QListWidgetItem* item = l ? l->item(index) : nullptr;
    return item ? item->data(kValueRole).toByteArray().toStdString() : std::string();
}

void Control::setItemValue(int index, const std::string& value)
{
    auto* l = listOf(*d_);
    if (QListWidgetItem* item = l ? l->item(index) : nullptr) item->setData(kValueRole, bytes(value));
}

void Control::insertItems(int index, const std::vector<std::string>& texts, const std::vector<std::string>& values)
{
    auto* l = listOf(*d_);
    if (!l || texts.empty()) return;
    const int at = std::clamp(index, 0, l->count());
    const bool checkable = d_->form.kind == Kind::CheckedListBox;
    // Last first, each at the same row: at the top of the list that is a
    // prepend, which costs the same however long the list already is.
    l->setUpdatesEnabled(false);
    for (size_t i = texts.size(); i-- > 0;)
        l->insertItem(at, makeItem(checkable, texts[i], i < values.size() ? values[i] : std::string()));
    l->setUpdatesEnabled(true);
}

void Control::removeItemsWhere(const std::function<bool(int index)>& drop)
{
    auto* l = listOf(*d_);
    if (!l || l->count() == 0) return;
    // Taking rows out one by one from the middle moves the rest each time
    // (quadratic). Instead take every item off the end, which moves nothing,
    // and put the keepers back in their order.
    const int n = l->count();
    std::vector<bool> dropped(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) dropped[static_cast<size_t>(i)] = drop(i);
    if (std::find(dropped.begin(), dropped.end(), true) == dropped.end()) return;
    l->setUpdatesEnabled(false);
    std::vector<QListWidgetItem*> kept;
    for (int i = n - 1; i >= 0; --i) {
        QListWidgetItem* item = l->takeItem(i);
        if (dropped[static_cast<size_t>(i)]) delete item;
        else kept.push_back(item);
    }
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) l->addItem(*it);
    l->setUpdatesEnabled(true);
}

}  // namespace tk
