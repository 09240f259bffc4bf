// The list view in report style: columns with caption, width and alignment; items with a
// Caption (column 0) and SubItems (columns 1..n). Built for long lists: a model/view design
// whose cost per added batch does not grow with the row count.
//
// - FindCaption finds an item by its exact caption through a hash index.
// - With SortType stText the rows stay ordered by caption (case-insensitive, equal captions in
//   the order they came); an insert finds its place by binary search, and a batch between
//   BeginUpdate and EndUpdate is merged in one pass and notified to the view once.
// - SetSubItem and SetCaption signal only the changed cell (within a batch, at EndUpdate), and
//   while the view is shown only cells of the rows on screen.
// - TListItem pointers stay valid until the item is deleted or the list cleared.
// - Row indexes (Index, Item) are positions in display order.
#pragma once

#include "VclComCtrls.h"

#include <QHash>
#include <QTableView>

#include <memory>
#include <utility>
#include <vector>

class TListView;

class TListItem {
public:
    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    int SubItemCount() const { return static_cast<int>(subItems_.size()); }
    QString SubItem(int index) const;                   // empty beyond the last
    void SetSubItem(int index, const QString &text);    // fills missing ones with empty texts
    void AddSubItem(const QString &text);
    QStringList SubItems() const;
    int Index() const;                                  // row in display order
    qintptr Data() const { return data_; }
    void SetData(qintptr data) { data_ = data; }
    TListView *Owner() const { return owner_; }

private:
    friend class TListView;
    TListItem(TListView *owner, QString caption) : owner_(owner), caption_(std::move(caption)), key_(caption_.toUpper()) {}
    TListView *owner_;
    QString caption_;
    QString key_;   // the caption in upper case, the sort key (shares the caption's text when equal)
    std::vector<QString> subItems_;
    qintptr data_ = 0;
    // Last known row; rows that moved are found again on demand, so an insert never renumbers.
    mutable int row_ = -1;
    bool queued_ = true;   // added in a batch that has not been merged yet
};

enum TSortType { stNone, stText };

struct TListColumn {
    QString Caption;
    int Width = 50;
    TAlignment Alignment = taLeftJustify;
};

class TListView : public TControlOf<QTableView> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString SortType READ SortTypeName WRITE SetSortTypeName)
public:
    explicit TListView(QWidget *parent = nullptr);
    ~TListView() override;

    int AddColumn(const QString &caption, int width, TAlignment alignment = taLeftJustify);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    TListColumn Column(int index) const;
    void ClearColumns();

    TSortType SortType() const { return sortType_; }
    void SetSortType(TSortType type);
    QString SortTypeName() const;
    void SetSortTypeName(const QString &name);   // "stNone" or "stText"

    TListItem *Add(const QString &caption, const QStringList &subItems = {});
    TListItem *FindCaption(const QString &caption) const;   // null when none
    TListItem *Item(int index) const;                       // EListError outside 0..Count()-1
    int Count() const { return static_cast<int>(store_.size()); }
    void Delete(TListItem *item);
    void Clear();

    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return updateDepth_ > 0; }

    TListItem *Selected() const;   // the current row's item or null
    int ItemIndex() const;
    void SetItemIndex(int index);

    TNotifyEvent OnClick;

private:
    class Model;
    friend class TListItem;
    friend class Model;
    void Flush();                 // merges waiting items into the order
    void Notify();                // tells the view what changed since the last notify
    void CellChanged(TListItem *item, int column);
    std::pair<int, int> VisibleRows() const;   // first and last row on screen; empty when last < first
    void Renumber(int from);
    int RowOf(const TListItem *item) const;   // its row now; the item must be merged
    bool Less(const TListItem *a, const TListItem *b) const;
    int InsertPosition(const TListItem *item) const;

    std::unique_ptr<Model> model_;
    std::vector<TListColumn> columns_;
    std::vector<std::unique_ptr<TListItem>> store_;   // all items, in arrival order
    std::vector<TListItem *> order_;                  // display order
    std::vector<TListItem *> waiting_;                // added in the current batch
    QMultiHash<QString, TListItem *> index_;
    TSortType sortType_ = stNone;
    int updateDepth_ = 0;
    int shownRows_ = 0;          // rows the view knows of
    int dirtyFirst_ = -1, dirtyLast_ = -1;              // rows whose content moved in this batch
    std::vector<std::pair<int, int>> dirtyCells_;       // row and column of cells changed in it
};
