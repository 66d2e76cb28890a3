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

// Text that is valid UTF-8 comes back from the shown text byte for byte;
// only other text needs its bytes kept beside it.
bool isUtf8(const std::string& s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // Continuation bytes, and the least code point that needs that many.
        const int more = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
        if (more == 0) return false;
        const unsigned min = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
        if (end - p <= more) return false;
        unsigned code = c & (0x3F >> more);
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        p += more + 1;
    }
    return true;
}

// An item that holds its value and its first tick itself: an item's own
// data list costs allocations on every role, and a list of 100 000 feels it.
class ValueItem : public QListWidgetItem {
public:
    ValueItem(const QString& text, std::string value, bool checkable)
        : QListWidgetItem(text), value_(std::move(value)), checkable_(checkable)
    {
    }

    QVariant data(int role) const override
    {
        if (role == kValueRole) return value_.empty() ? QVariant() : QVariant(bytes(value_));
        if (role == Qt::CheckStateRole && checkable_ && !ticked_) return static_cast<int>(Qt::Unchecked);
        return QListWidgetItem::data(role);
    }

    void setData(int role, const QVariant& v) override
    {
        if (role == kValueRole) {
            value_ = v.toByteArray().toStdString();
            QListWidgetItem::setData(role, v);  // only to tell the view; value_ is what is read
            return;
        }
        if (role == Qt::CheckStateRole) ticked_ = true;  // from now on the item's own list holds it
        QListWidgetItem::setData(role, v);
    }

private:
    std::string value_;
    bool checkable_;
    bool ticked_ = false;
};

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
    l->setUpdatesEnabled(false);
    for (size_t i = texts.size(); i-- > 0;) {
        auto* item = new ValueItem(QString::fromStdString(texts[i]), i < values.size() ? values[i] : std::string(), checkable);
        if (!isUtf8(texts[i])) item->setData(kBytesRole, bytes(texts[i]));
        l->insertItem(at, item);
    }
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
