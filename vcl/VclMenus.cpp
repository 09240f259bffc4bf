/*
 * Turns Qt menu signals into VCL-style events: an item's triggered signal and the menu's
 * aboutToShow each run their handler through FireEvent; items that Add creates are parented to the
 * menu, so the menu owns them.
 */
#include "VclMenus.h"

TMenuItem::TMenuItem(const QString &caption, QObject *parent) : QAction(caption, parent) {
    connect(this, &QAction::triggered, this, [this] { FireEvent(OnClick, this); });
}

TPopupMenu::TPopupMenu(QWidget *parent) : QMenu(parent) {
    connect(this, &QMenu::aboutToShow, this, [this] { FireEvent(OnPopup, this); });
}

TMenuItem *TPopupMenu::Add(const QString &caption, TNotifyEvent onClick) {
    // A separator is a plain action: Count includes it, and Items returns null for it because the
    // cast to TMenuItem fails.
    if (caption == QLatin1String("-")) {
        addSeparator();
        return nullptr;
    }
    auto *item = new TMenuItem(caption, this);
    item->OnClick = std::move(onClick);
    addAction(item);
    return item;
}

int TPopupMenu::Count() const {
    return static_cast<int>(actions().size());
}

TMenuItem *TPopupMenu::Items(int index) const {
    const auto list = actions();
    if (index < 0 || index >= list.size()) return nullptr;
    return qobject_cast<TMenuItem *>(list[index]);
}

void TPopupMenu::Popup(const QPoint &globalPos) {
    popup(globalPos);
}
