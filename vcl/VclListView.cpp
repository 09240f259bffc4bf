#include "VclListView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

// The view's model: rows in display order straight out of the list view's order vector.
class TListView::Model : public QAbstractTableModel {
public:
    explicit Model(TListView *view) : view_(view) {}

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : view_->shownRows_; }
    int columnCount(const QModelIndex &parent) const override {
        return parent.isValid() ? 0 : std::max(1, view_->ColumnCount());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        const int row = index.row();
        if (row < 0 || row >= static_cast<int>(view_->order_.size())) return {};
        const TListItem *item = view_->order_[row];
        const int col = index.column();
        if (role == Qt::DisplayRole) return col == 0 ? item->caption_ : item->SubItem(col - 1);
        if (role == Qt::TextAlignmentRole) return static_cast<int>(Align(col));
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= view_->ColumnCount()) return {};
        if (role == Qt::DisplayRole) return view_->columns_[section].Caption;
        if (role == Qt::TextAlignmentRole) return static_cast<int>(Align(section));
        return {};
    }

    Qt::Alignment Align(int col) const {
        if (col >= view_->ColumnCount()) return Qt::AlignLeft | Qt::AlignVCenter;
        switch (view_->columns_[col].Alignment) {
        case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
        case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
        default: return Qt::AlignLeft | Qt::AlignVCenter;
        }
    }

    void Insert(int first, int last) { beginInsertRows({}, first, last); }
    void Inserted() { endInsertRows(); }
    void Remove(int first, int last) { beginRemoveRows({}, first, last); }
    void Removed() { endRemoveRows(); }
    void Reset() { beginResetModel(); }
    void ResetDone() { endResetModel(); }
    void Changed(int firstRow, int firstCol, int lastRow, int lastCol) {
        emit dataChanged(index(firstRow, firstCol), index(lastRow, lastCol), {Qt::DisplayRole});
    }

private:
    TListView *view_;
};

// Paints a cell as its text alone: no measuring of the cell, and the text laid out once. The
// style's own item painting lays each text out three times (size, elision, drawing), which is
// most of the cost of a repaint.
class CellPainter : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        const bool selected = option.state & QStyle::State_Selected;
        const bool focused = option.state & QStyle::State_HasFocus;
        if (selected || focused || option.backgroundBrush.style() != Qt::NoBrush) {
            QStyleOptionViewItem panel = option;
            panel.index = index;
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, view);
        }
        QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
            const QRect area = option.rect.adjusted(margin, 0, -margin, 0);
            const QFontMetrics &metrics = option.fontMetrics;
            Elide(metrics, text, area.width());
            const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                               : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                                       : QPalette::Inactive;
            painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
            const int align = index.data(Qt::TextAlignmentRole).toInt();
            painter->drawText(area, (align ? align : int(Qt::AlignLeft | Qt::AlignVCenter)) | Qt::TextSingleLine,
                              text);
        }
        if (focused) {
            QStyleOptionFocusRect frame;
            frame.QStyleOption::operator=(option);
            frame.backgroundColor = option.palette.color(selected ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, view);
        }
    }

private:
    // Cuts the text to the width with an ellipsis at its end, from the advances of its
    // characters, which the font keeps, instead of laying it out; texts beyond plain Latin go
    // the font's long way.
    static void Elide(const QFontMetrics &metrics, QString &text, int width) {
        int sum = 0, fits = 0;
        const QChar dots(0x2026);
        const int dotsWidth = metrics.horizontalAdvance(dots);
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.unicode() >= 0x300) {
                text = metrics.elidedText(text, Qt::ElideRight, width);
                return;
            }
            sum += metrics.horizontalAdvance(c);
            if (sum + dotsWidth <= width) fits = i + 1;
            if (sum > width) {
                text = text.left(fits) + dots;
                return;
            }
        }
    }
};

// ---- TListItem

void TListItem::SetCaption(const QString &caption) {
    if (caption == caption_) return;
    // Find the row while the old caption still tells where it is.
    const int from = queued_ ? -1 : owner_->RowOf(this);
    owner_->index_.remove(caption_, this);
    caption_ = caption;
    key_ = caption.toUpper();
    owner_->index_.insert(caption_, this);
    if (from < 0) return;   // still queued: sorted when the batch ends
    if (owner_->sortType_ == stText) {
        // Take it out and put it back in its place.
        auto &order = owner_->order_;
        order.erase(order.begin() + from);
        const int to = owner_->InsertPosition(this);
        order.insert(order.begin() + to, this);
        const int lo = std::min(from, to), hi = std::max(from, to);
        for (int i = lo; i <= hi; ++i) order[i]->row_ = i;
        owner_->dirtyFirst_ = owner_->dirtyFirst_ < 0 ? lo : std::min(owner_->dirtyFirst_, lo);
        owner_->dirtyLast_ = std::max(owner_->dirtyLast_, hi);
        if (!owner_->Updating()) owner_->Notify();
    } else {
        owner_->CellChanged(this, 0);
    }
}

QString TListItem::SubItem(int index) const {
    if (index < 0 || index >= SubItemCount()) return QString();
    return subItems_[index];
}

void TListItem::SetSubItem(int index, const QString &text) {
    if (index < 0) return;
    if (index >= SubItemCount()) subItems_.resize(index + 1);
    if (subItems_[index] == text) return;
    subItems_[index] = text;
    owner_->CellChanged(this, index + 1);
}

void TListItem::AddSubItem(const QString &text) {
    SetSubItem(SubItemCount(), text);
}

QStringList TListItem::SubItems() const {
    QStringList out;
    for (const QString &s : subItems_) out << s;
    return out;
}

int TListItem::Index() const {
    owner_->Flush();
    return owner_->RowOf(this);
}

// ---- TListView

TListView::TListView(QWidget *parent) : TControlOf<QTableView>(parent), model_(std::make_unique<Model>(this)) {
    setModel(model_.get());
    setItemDelegate(new CellPainter(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // Fixed row heights keep the view's cost independent of the row count.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &) { FireEvent(OnClick, this); });
}

TListView::~TListView() {
    setModel(nullptr);
}

int TListView::AddColumn(const QString &caption, int width, TAlignment alignment) {
    model_->Reset();
    columns_.push_back({caption, width, alignment});
    model_->ResetDone();
    for (int i = 0; i < ColumnCount(); ++i) setColumnWidth(i, columns_[i].Width);
    return ColumnCount() - 1;
}

TListColumn TListView::Column(int index) const {
    if (index < 0 || index >= ColumnCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return columns_[index];
}

void TListView::ClearColumns() {
    model_->Reset();
    columns_.clear();
    model_->ResetDone();
}

void TListView::SetSortType(TSortType type) {
    if (type == sortType_) return;
    Flush();
    sortType_ = type;
    if (type == stText && !order_.empty()) {
        std::stable_sort(order_.begin(), order_.end(), [this](const TListItem *a, const TListItem *b) { return Less(a, b); });
        Renumber(0);
        dirtyFirst_ = 0;
        dirtyLast_ = static_cast<int>(order_.size()) - 1;
        if (!Updating()) Notify();
    }
}

QString TListView::SortTypeName() const {
    return sortType_ == stText ? QStringLiteral("stText") : QStringLiteral("stNone");
}

void TListView::SetSortTypeName(const QString &name) {
    SetSortType(name == QLatin1String("stText") ? stText : stNone);
}

bool TListView::Less(const TListItem *a, const TListItem *b) const {
    return a->key_ < b->key_;
}

int TListView::InsertPosition(const TListItem *item) const {
    if (sortType_ != stText) return static_cast<int>(order_.size());
    auto it = std::upper_bound(order_.begin(), order_.end(), item,
                               [this](const TListItem *a, const TListItem *b) { return Less(a, b); });
    return static_cast<int>(it - order_.begin());
}

TListItem *TListView::Add(const QString &caption, const QStringList &subItems) {
    store_.push_back(std::unique_ptr<TListItem>(new TListItem(this, caption)));
    TListItem *item = store_.back().get();
    item->subItems_.reserve(subItems.size());
    for (const QString &s : subItems) item->subItems_.push_back(s);
    index_.insert(caption, item);
    waiting_.push_back(item);
    if (!Updating()) {
        Flush();
        Notify();
    }
    return item;
}

void TListView::Flush() {
    if (waiting_.empty()) return;
    const int oldSize = static_cast<int>(order_.size());
    const int k = static_cast<int>(waiting_.size());
    int first;
    for (TListItem *w : waiting_) w->queued_ = false;
    if (sortType_ != stText) {
        first = oldSize;
        order_.insert(order_.end(), waiting_.begin(), waiting_.end());
        Renumber(first);
    } else {
        auto less = [this](const TListItem *a, const TListItem *b) { return Less(a, b); };
        std::stable_sort(waiting_.begin(), waiting_.end(), less);
        // Merge from the back in place: each new item finds its place by binary search among
        // the old ones, and the old ones behind it move up in one block. The old rows that
        // move keep a stale row_, found again by RowOf when asked.
        order_.resize(oldSize + k);
        int src = oldSize, dst = oldSize + k;
        for (int j = k - 1; j >= 0; --j) {
            TListItem *w = waiting_[j];
            // Gallop back from the last place found: the new items are sorted, so each one lies
            // behind the next and the search covers only the gap between them.
            int lo = src, hi = src;
            for (int step = 1; lo > 0 && less(w, order_[lo - 1]); step *= 2) {
                hi = lo - 1;
                lo = std::max(0, lo - step);
            }
            const int pos = static_cast<int>(
                std::upper_bound(order_.begin() + lo, order_.begin() + hi, w, less) - order_.begin());
            std::move_backward(order_.begin() + pos, order_.begin() + src, order_.begin() + dst);
            dst -= src - pos;
            src = pos;
            order_[--dst] = w;
            w->row_ = dst;
        }
        first = src;
    }
    waiting_.clear();
    if (first < oldSize) {
        dirtyFirst_ = dirtyFirst_ < 0 ? first : std::min(dirtyFirst_, first);
        dirtyLast_ = std::max(dirtyLast_, oldSize - 1);
    }
}

int TListView::RowOf(const TListItem *item) const {
    const int n = static_cast<int>(order_.size());
    if (item->row_ >= 0 && item->row_ < n && order_[item->row_] == item) return item->row_;
    if (sortType_ == stText) {
        auto less = [this](const TListItem *a, const TListItem *b) { return Less(a, b); };
        auto it = std::lower_bound(order_.begin(), order_.end(), item, less);
        for (; it != order_.end() && !less(item, *it); ++it)
            if (*it == item) return item->row_ = static_cast<int>(it - order_.begin());
    }
    // Unsorted lists only move rows on a delete: renumber them all once.
    const_cast<TListView *>(this)->Renumber(0);
    return item->row_;
}

void TListView::Renumber(int from) {
    const int n = static_cast<int>(order_.size());
    for (int i = from; i < n; ++i) order_[i]->row_ = i;
}

std::pair<int, int> TListView::VisibleRows() const {
    // A view that is not shown ignores what it is told, and repaints all when it shows: its
    // rows all count, which keeps the model's signals whole for anyone else who listens.
    if (shownRows_ == 0) return {0, -1};
    if (!isVisible()) return {0, shownRows_ - 1};
    const int top = rowAt(0);
    if (top < 0) return {0, -1};
    const int bottom = rowAt(viewport()->height() - 1);
    return {top, bottom < 0 ? shownRows_ - 1 : bottom};
}

void TListView::Notify() {
    // New rows are announced at the end; of the rows whose content moved and of the changed
    // cells, only those on screen are repainted: a changed row far below the shown ones costs
    // nothing, and one near the top does not repaint the rows around it.
    const int old = shownRows_;
    const int n = static_cast<int>(order_.size());
    if (n < old) {
        model_->Remove(n, old - 1);
        shownRows_ = n;
        model_->Removed();
    }
    const auto [top, bottom] = VisibleRows();
    const int lastColumn = std::max(1, ColumnCount()) - 1;
    const int movedFirst = std::max(dirtyFirst_, top), movedLast = std::min(dirtyLast_, bottom);
    const bool moved = dirtyFirst_ >= 0 && movedFirst <= movedLast;
    if (moved) model_->Changed(movedFirst, 0, movedLast, lastColumn);
    for (const auto &[row, column] : dirtyCells_) {
        if (row < top || row > bottom || row >= shownRows_) continue;
        if (moved && row >= movedFirst && row <= movedLast) continue;   // repainted with the block
        model_->Changed(row, column, row, column);
    }
    if (n > old) {
        model_->Insert(old, n - 1);
        shownRows_ = n;
        model_->Inserted();
    }
    dirtyFirst_ = dirtyLast_ = -1;
    dirtyCells_.clear();
}

void TListView::CellChanged(TListItem *item, int column) {
    if (item->queued_) return;
    const int row = RowOf(item);
    if (Updating()) {
        // Rows are kept, not items: a row that moves before the batch ends lies in the moved
        // block, which is repainted whole.
        dirtyCells_.emplace_back(row, column);
        return;
    }
    const auto [top, bottom] = VisibleRows();
    if (row >= top && row <= bottom && row < shownRows_) model_->Changed(row, column, row, column);
}

TListItem *TListView::FindCaption(const QString &caption) const {
    auto it = index_.constFind(caption);
    if (it == index_.cend()) return nullptr;
    TListItem *best = it.value();
    for (++it; it != index_.cend() && it.key() == caption; ++it) {
        // Equal captions: the first in display order; waiting ones come after the shown ones.
        const TListItem *cand = it.value();
        if (cand->queued_) continue;
        if (best->queued_ || RowOf(cand) < RowOf(best)) best = it.value();
    }
    return best;
}

TListItem *TListView::Item(int index) const {
    const_cast<TListView *>(this)->Flush();
    if (index < 0 || index >= static_cast<int>(order_.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return order_[index];
}

void TListView::Delete(TListItem *item) {
    if (!item || item->owner_ != this) return;
    Flush();
    index_.remove(item->caption_, item);
    const int row = RowOf(item);
    order_.erase(order_.begin() + row);
    const int old = shownRows_;
    if (row < old) {
        dirtyFirst_ = dirtyFirst_ < 0 ? row : std::min(dirtyFirst_, row);
        dirtyLast_ = std::max(dirtyLast_, old - 1);
    }
    auto it = std::find_if(store_.begin(), store_.end(), [item](const auto &p) { return p.get() == item; });
    if (it != store_.end()) store_.erase(it);
    if (!Updating()) Notify();
}

void TListView::Clear() {
    model_->Reset();
    order_.clear();
    waiting_.clear();
    index_.clear();
    store_.clear();
    shownRows_ = 0;
    dirtyFirst_ = dirtyLast_ = -1;
    dirtyCells_.clear();
    model_->ResetDone();
    for (int i = 0; i < ColumnCount(); ++i) setColumnWidth(i, columns_[i].Width);
}

void TListView::BeginUpdate() {
    ++updateDepth_;
}

void TListView::EndUpdate() {
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) {
        Flush();
        Notify();
    }
}

TListItem *TListView::Selected() const {
    const QModelIndex i = currentIndex();
    if (!i.isValid() || i.row() >= static_cast<int>(order_.size())) return nullptr;
    return order_[i.row()];
}

int TListView::ItemIndex() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TListView::SetItemIndex(int index) {
    if (index < 0 || index >= shownRows_) {
        setCurrentIndex(QModelIndex());
        clearSelection();
        return;
    }
    setCurrentIndex(model_->index(index, 0));
}
