/*
 * Keeps a list's rows in parallel containers (packed texts, tick bits, optional values and tool
 * tips) and shows them to a QListView through a model. One row number indexes them all, so an
 * insertion or removal is applied to each. Appended rows wait beyond shown_, the number of rows
 * the view knows, until announce() reports them; inserting and removing report them first, so that
 * model and view agree on the numbering. The view class wraps removal to carry the current row and
 * the scroll place across it, holding back its callback meanwhile.
 */
#include "toolkit/item_list.h"

#include <QItemSelectionModel>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace tk::detail {

namespace {
// at() returns a reference, so the empty answer needs an object that outlives the call.
const std::string kNoText;

// Names need not be UTF-8: show a readable decoding, keep the bytes.
QString shown(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
}  // namespace

const std::string& SideTexts::at(int row) const
{
    return used_ && row >= 0 && row < static_cast<int>(texts_.size()) ? texts_[static_cast<size_t>(row)] : kNoText;
}

void SideTexts::set(int row, const std::string& text, int rows)
{
    // An empty text in an unused store changes nothing, so lists that only ever set "" allocate
    // nothing. The first real text sizes the vector to `rows`, which must already count `row`;
    // after that insert() and resize() keep it in step with the list.
    if (!used_) {
        if (text.empty()) return;
        texts_.resize(static_cast<size_t>(rows));
        used_ = true;
    }
    texts_[static_cast<size_t>(row)] = text;
}

void SideTexts::insert(int row, int n)
{
    if (used_) texts_.insert(texts_.begin() + row, static_cast<size_t>(n), std::string());
}

void SideTexts::moveRow(int to, int from)
{
    if (used_) texts_[static_cast<size_t>(to)] = std::move(texts_[static_cast<size_t>(from)]);
}

void SideTexts::resize(int rows)
{
    if (used_) texts_.resize(static_cast<size_t>(rows));
}

void SideTexts::clear()
{
    // Swapping with an empty vector gives the storage back, which a plain clear() would keep.
    std::vector<std::string>().swap(texts_);
    used_ = false;
}

PackedTexts::Span PackedTexts::store(std::string_view text)
{
    // Offsets are 32 bits wide, so the block stays within UINT32_MAX bytes. Since its size never
    // passes that limit, the subtraction cannot wrap.
    if (text.size() > UINT32_MAX - bytes_.size()) {
        packIfSparse();
        if (text.size() > UINT32_MAX - bytes_.size()) throw std::length_error("list texts over 4 GiB");
    }
    const Span span{static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(text.size())};
    bytes_.append(text);
    liveBytes_ += text.size();
    return span;
}

void PackedTexts::push_back(std::string_view text)
{
    spans_.push_back(store(text));
}

void PackedTexts::insert(std::size_t at, std::string_view text)
{
    const Span span = store(text);
    spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(at), span);
}

void PackedTexts::insert(std::size_t at, const std::vector<std::string>& texts)
{
    std::vector<Span> spans;
    spans.reserve(texts.size());
    for (const std::string& text : texts) spans.push_back(store(text));
    spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(at), spans.begin(), spans.end());
}

void PackedTexts::truncate(std::size_t n)
{
    if (n >= spans_.size()) return;
    spans_.resize(n);
    // Counted afresh from the spans that remain: move() may have overwritten spans before this
    // call, so the dropped tail does not tell which texts went.
    liveBytes_ = 0;
    for (const Span& span : spans_) liveBytes_ += span.length;
    packIfSparse();
}

void PackedTexts::clear()
{
    std::string().swap(bytes_);
    std::vector<Span>().swap(spans_);
    liveBytes_ = 0;
}

void PackedTexts::packIfSparse()
{
    // Packs only when the dead bytes exceed both the living ones and 64 KiB. With 10,000 living
    // bytes, 65,536 dead ones stay and one more triggers a copy; with 1,000,000 living, it takes
    // more than 1,000,000 dead. Small lists are thus not copied over and over.
    if (bytes_.size() - liveBytes_ <= std::max<std::size_t>(liveBytes_, 64 * 1024)) return;
    std::string packed;
    packed.reserve(liveBytes_);
    for (Span& span : spans_) {
        const auto offset = static_cast<std::uint32_t>(packed.size());
        packed.append(bytes_, span.offset, span.length);
        span.offset = offset;
    }
    bytes_.swap(packed);
    spans_.shrink_to_fit();
}

ItemList::ItemList(bool checkable, QObject* parent) : QAbstractListModel(parent), checkable_(checkable) {}

std::string_view ItemList::text(int row) const
{
    return valid(row) ? texts_.at(static_cast<size_t>(row)) : std::string_view();
}

bool ItemList::checked(int row) const
{
    return valid(row) && ticks_[static_cast<size_t>(row)];
}

void ItemList::setChecked(int row, bool v)
{
    if (!checkable_ || !valid(row) || ticks_[static_cast<size_t>(row)] == v) return;
    ticks_[static_cast<size_t>(row)] = v;
    // Rows past shown_ do not exist for the view yet, so a change signal would name an index it
    // cannot place.
    if (row >= shown_) return;  // the view reads it when it learns of the row
    const QModelIndex i = index(row);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void ItemList::setValue(int row, const std::string& value)
{
    if (valid(row)) values_.set(row, value, count());
}

void ItemList::setToolTip(int row, const std::string& tip)
{
    if (!valid(row)) return;
    tips_.set(row, tip, count());
    if (row >= shown_) return;
    const QModelIndex i = index(row);
    emit dataChanged(i, i, {Qt::ToolTipRole});
}

// Rows added at the end reach the view together, once the program lets the
// event loop run: a scan or a deletion adds thousands between two rounds.
// Told of new rows, the view lays out every row again, so a long list is told
// less often: the rounds that do so stay short, and laying out stays a small
// part of the time spent adding rows.
void ItemList::append(const std::string& text)
{
    texts_.push_back(text);
    ticks_.push_back(false);
    values_.resize(count());
    tips_.resize(count());
    // One pending timer serves all rows appended before it fires. The delay grows with the rows
    // already shown: under 2,000 it is 0 ms, at 100,000 it is 50 ms, and from 1,000,000 it stays
    // at 500 ms.
    if (announcing_) return;
    announcing_ = true;
    constexpr int kRowsPerMs = 2000, kLongestDelayMs = 500;
    QTimer::singleShot(std::min(shown_ / kRowsPerMs, kLongestDelayMs), this, [this] { announce(); });
}

void ItemList::announce()
{
    announcing_ = false;
    // Nothing is left to tell when an insertion, a removal or clear() came before the timer. Rows
    // appended after such a call, while the timer still runs, are reported by it.
    if (shown_ >= count()) return;
    // shown_ changes between the begin and end calls because rowCount() returns it, and Qt expects
    // the old count before and the new one after.
    beginInsertRows({}, shown_, count() - 1);
    shown_ = count();
    endInsertRows();
}

void ItemList::insert(int row, const std::string& text)
{
    // Pending rows go first: with 5 rows shown and 8 held, an insertion at 7 would name a place
    // the view does not know.
    announce();
    row = std::clamp(row, 0, count());
    beginInsertRows({}, row, row);
    texts_.insert(static_cast<size_t>(row), text);
    ticks_.insert(ticks_.begin() + row, false);
    values_.insert(row, 1);
    tips_.insert(row, 1);
    shown_ = count();
    endInsertRows();
}

void ItemList::insertMany(int row, const std::vector<std::string>& texts, const std::vector<std::string>& values)
{
    if (texts.empty()) return;
    announce();
    row = std::clamp(row, 0, count());
    const int n = static_cast<int>(texts.size());
    beginInsertRows({}, row, row + n - 1);
    texts_.insert(static_cast<size_t>(row), texts);
    ticks_.insert(ticks_.begin() + row, texts.size(), false);
    values_.insert(row, n);
    tips_.insert(row, n);
    // Fewer values than texts leave the remaining rows without one, and surplus values are
    // ignored. count() already includes the new rows here, so a first value sizes the store for
    // the whole list.
    for (int i = 0; i < n && i < static_cast<int>(values.size()); ++i)
        values_.set(row + i, values[static_cast<size_t>(i)], count());
    shown_ = count();
    endInsertRows();
}

void ItemList::remove(int row)
{
    if (valid(row)) removeRows({row});
}

void ItemList::removeRows(std::vector<int> rows)
{
    announce();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return !valid(r); }), rows.end());
    if (rows.empty()) return;
    // With the rows sorted and distinct, the span equals the number only when there are no gaps:
    // 4, 5, 6 gives 6 - 4 + 1 = 3, while 4 and 6 gives 3 for two rows and takes the reset below.
    if (rows.back() - rows.front() + 1 == static_cast<int>(rows.size())) {
        // One run: the view is told exactly which rows went.
        beginRemoveRows({}, rows.front(), rows.back());
        compact(rows);
        shown_ = count();
        endRemoveRows();
        return;
    }
    // Scattered rows, told one by one, would cost the view a pass each.
    beginResetModel();
    compact(rows);
    shown_ = count();
    endResetModel();
}

// Keeps every row not in `sortedRows`, in order, in one pass.
void ItemList::compact(const std::vector<int>& sortedRows)
{
    // Rows above the first removed one keep their place. As that row is skipped at once, `out`
    // stays below `in`, and no text is ever moved onto itself.
    size_t out = static_cast<size_t>(sortedRows.front());
    auto gone = sortedRows.begin();
    for (size_t in = out; in < texts_.size(); ++in) {
        if (gone != sortedRows.end() && static_cast<size_t>(*gone) == in) {
            ++gone;
            continue;
        }
        texts_.move(out, in);
        ticks_[out] = ticks_[in];
        values_.moveRow(static_cast<int>(out), static_cast<int>(in));
        tips_.moveRow(static_cast<int>(out), static_cast<int>(in));
        ++out;
    }
    texts_.truncate(out);
    ticks_.resize(out);
    // count() reads the texts, which must therefore be truncated before the side stores are cut to
    // match.
    values_.resize(count());
    tips_.resize(count());
}

void ItemList::clear()
{
    beginResetModel();
    texts_.clear();
    std::vector<bool>().swap(ticks_);
    values_.clear();
    tips_.clear();
    shown_ = 0;
    endResetModel();
}

int ItemList::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, and pending rows are left out until announce() has reported
    // them.
    return parent.isValid() ? 0 : shown_;
}

QVariant ItemList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !valid(index.row())) return {};
    const auto row = static_cast<size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return shown(texts_.at(row));
    case Qt::CheckStateRole:
        if (checkable_) return ticks_[row] ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        if (const std::string& tip = tips_.at(index.row()); !tip.empty()) return shown(tip);
        return {};
    default:
        return {};
    }
}

bool ItemList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkable_ || role != Qt::CheckStateRole || !index.isValid()) return false;
    const bool was = checked(index.row());
    setChecked(index.row(), value.toInt() == Qt::Checked);
    // Called only if the tick really changed. setChecked() itself never calls userChecked, which
    // is why ticks set by the program stay silent.
    if (checked(index.row()) != was && userChecked) userChecked(index.row());
    return true;
}

Qt::ItemFlags ItemList::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractListModel::flags(index);
    if (checkable_ && index.isValid()) f |= Qt::ItemIsUserCheckable;
    return f;
}

ItemListView::ItemListView(bool checkable, QWidget* parent) : QListView(parent), items_(new ItemList(checkable, this))
{
    setUniformItemSizes(true);
    // The model comes before the connection, since setModel() installs the selection model whose
    // signal is used.
    setModel(items_);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (!quiet_ && current.isValid() && selected) selected();
    });
}

int ItemListView::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ItemListView::setCurrentRow(int row)
{
    // index() gives an invalid index for a row beyond rowCount(), so a row just appended could not
    // become current without this.
    items_->announce();
    setCurrentIndex(items_->index(row));
}

void ItemListView::removeRows(std::vector<int> rows)
{
    const int n = items_->count();
    rows.erase(std::remove_if(rows.begin(), rows.end(), [n](int r) { return r < 0 || r >= n; }), rows.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty()) return;
    // Where a surviving row lands: its old row less the removed rows above it.
    const auto landing = [&rows](int row) {
        // -1 means the row itself goes. Otherwise, with rows 1 and 3 removed, row 5 has two of
        // them above it and lands on 3. The searches need `rows` sorted.
        if (row < 0 || std::binary_search(rows.begin(), rows.end(), row)) return -1;
        return row - static_cast<int>(std::lower_bound(rows.begin(), rows.end(), row) - rows.begin());
    };
    const int current = landing(currentRow());
    // Taken before the removal, as a model reset loses the scroll place. If the top row is itself
    // removed, the result is the next survivor: removing 3 and 4 with 4 on top gives 3, the old
    // row 5.
    const int firstShown = indexAt(QPoint(0, 0)).row();
    const int top = firstShown < 0 ? -1
        : firstShown - static_cast<int>(std::lower_bound(rows.begin(), rows.end(), firstShown) - rows.begin());
    quiet_ = true;
    items_->removeRows(rows);
    // Set again after either kind of removal, since a reset drops the current index; quiet_ keeps
    // this from reaching `selected`.
    if (current >= 0) selectionModel()->setCurrentIndex(items_->index(current), QItemSelectionModel::ClearAndSelect);
    else selectionModel()->clear();
    quiet_ = false;
    if (top >= 0 && items_->count() > 0)
        scrollTo(items_->index(std::min(top, items_->count() - 1)), QAbstractItemView::PositionAtTop);
}

void ItemListView::clearItems()
{
    quiet_ = true;
    items_->clear();
    quiet_ = false;
}

}  // namespace tk::detail
