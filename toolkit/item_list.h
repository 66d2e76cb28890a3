// The items of a list box: one vector of byte texts and one of tick bits,
// shown through a model so that a list of hundreds of thousands of entries
// costs its texts and little more. Private to toolkit/.
#pragma once

#include <QAbstractListModel>
#include <QListView>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tk::detail {

// Texts some rows carry beside their own (a value, a tool tip): nothing at
// all until the first is set, then one for every row.
class SideTexts {
public:
    const std::string& at(int row) const;  // "" when none
    void set(int row, const std::string& text, int rows);
    void insert(int row, int n);  // `n` empty texts at `row`
    void moveRow(int to, int from);
    void resize(int rows);
    void clear();

private:
    std::vector<std::string> texts_;
    bool used_ = false;
};

// Many short texts in one block of bytes: a text costs its bytes and eight
// more, where a string of its own costs some eighty (a results list holds a
// million). The bytes of removed texts stay behind until they outweigh the
// living ones; then the block is packed again.
class PackedTexts {
public:
    std::size_t size() const { return spans_.size(); }
    std::string_view at(std::size_t i) const
    {
        return std::string_view(bytes_).substr(spans_[i].offset, spans_[i].length);
    }
    void push_back(std::string_view text);
    void insert(std::size_t at, std::string_view text);
    void insert(std::size_t at, const std::vector<std::string>& texts);
    void move(std::size_t to, std::size_t from) { spans_[to] = spans_[from]; }
    // Keeps the first `n`; only ever shrinks.
    void truncate(std::size_t n);
    void clear();

private:
    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };
    Span store(std::string_view text);
    void packIfSparse();

    std::string bytes_;
    std::vector<Span> spans_;
    std::size_t liveBytes_ = 0;
};

class ItemList : public QAbstractListModel {
public:
    ItemList(bool checkable, QObject* parent);

    int count() const { return static_cast<int>(texts_.size()); }
    // The exact bytes the program gave; "" past the end. Valid until the
    // list next changes.
    std::string_view text(int row) const;
    bool checked(int row) const;
    void setChecked(int row, bool v);

    // A value the program keeps beside an item's text (a full path, say);
    // "" when none. Lists that never set one pay nothing for it.
    const std::string& value(int row) const { return values_.at(row); }
    void setValue(int row, const std::string& value);
    // What the row's tool tip says; "" none.
    const std::string& toolTip(int row) const { return tips_.at(row); }
    void setToolTip(int row, const std::string& tip);

    // Told of a tick the user changed (not of the program's own).
    std::function<void(int row)> userChecked;

    void append(const std::string& text);
    void insert(int row, const std::string& text);
    // Many rows at `row`, in the order given, told to the view at once.
    void insertMany(int row, const std::vector<std::string>& texts, const std::vector<std::string>& values);
    void remove(int row);
    // Rows as they are before the call; out-of-range and repeated rows are
    // ignored. One linear pass, whatever their number.
    void removeRows(std::vector<int> rows);
    using QAbstractListModel::removeRows;  // the model's own, by range, stays callable
    void clear();
    // Tells the view of rows added since it last heard; they reach it on
    // the next round of events otherwise.
    void announce();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool valid(int row) const { return row >= 0 && row < count(); }
    void compact(const std::vector<int>& sortedRows);

    bool checkable_;
    PackedTexts texts_;
    std::vector<bool> ticks_;
    SideTexts values_, tips_;
    int shown_ = 0;  // rows the view knows of: all but the latest additions
    bool announcing_ = false;
};

// A list box: the view over its ItemList. "Selected" fires when the current
// row is chosen by the user or set by the program, never when removing rows
// moves it.
class ItemListView : public QListView {
public:
    ItemListView(bool checkable, QWidget* parent);

    ItemList& items() const { return *items_; }
    int currentRow() const;
    void setCurrentRow(int row);
    // The current entry and the top visible entry stay where they survive.
    void removeRows(std::vector<int> rows);
    void clearItems();

    std::function<void()> selected;

private:
    ItemList* items_;
    bool quiet_ = false;
};

}  // namespace tk::detail
