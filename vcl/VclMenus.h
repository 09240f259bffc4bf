// Pop-up menus and their items.
#pragma once

#include "VclCore.h"

#include <QAction>
#include <QMenu>

// One entry of a menu; OnClick runs through Application->Dispatch.
class TMenuItem : public QAction {
    Q_OBJECT
public:
    explicit TMenuItem(const QString &caption, QObject *parent = nullptr);
    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool on) { setEnabled(on); }
    bool Visible() const { return isVisible(); }
    void SetVisible(bool on) { setVisible(on); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool on) { setCheckable(true); setChecked(on); }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    void Click() { trigger(); }

    TNotifyEvent OnClick;

private:
    int tag_ = 0;
};

// A pop-up menu for a control's SetPopupMenu. Add("-") adds a separator.
class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget *parent = nullptr);
    TMenuItem *Add(const QString &caption, TNotifyEvent onClick = {});
    int Count() const;
    TMenuItem *Items(int index) const;   // null for a separator or outside
    void Popup(const QPoint &globalPos);
    TNotifyEvent OnPopup;                // before it shows, to enable its items
};
