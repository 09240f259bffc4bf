// Page control and tab sheets, status bar with panels, track bar. The list view is in
// VclListView.h.
#pragma once

#include "VclCore.h"

#include <QLabel>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

#include <memory>
#include <vector>

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TPageControl;

// One page of a TPageControl; its Caption is the tab's text.
// DefaultButton names the button of the page that Enter clicks while the page is shown and the
// focus is neither on a button nor in a group box with its own default (see TForm); in a .ui:
// <property name="DefaultButton" stdset="0"><string>BitBtn24</string></property>.
class TTabSheet : public TControlOf<QWidget> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString DefaultButton READ DefaultButton WRITE SetDefaultButton)
public:
    explicit TTabSheet(QWidget *parent = nullptr);
    TPageControl *PageControl() const;
    int PageIndex() const;   // -1 when not on a page control
    QString Caption() const;
    void SetCaption(const QString &caption);
    bool TabVisible() const;
    void SetTabVisible(bool on);
    QString DefaultButton() const { return defaultButton_; }
    void SetDefaultButton(const QString &name) { defaultButton_ = name; }

private:
    QString defaultButton_;
};

// Tabbed pages. OnChange fires only when the operator changes the page (a click on a tab, the
// keyboard); SetActivePageIndex and adding pages never fire it. Tabs track the mouse (hot track).
// The operator leaves a page only if the focus can leave it: the focused control's exit rule runs
// first, and when it takes the focus back the page stays, so no hidden control keeps the focus.
// In a .ui: a TPageControl extending QTabWidget whose pages are TTabSheet.
class TPageControl : public TControlOf<QTabWidget> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    explicit TPageControl(QWidget *parent = nullptr);
    int PageCount() const { return count(); }
    TTabSheet *Pages(int index) const;   // null when that page is not a TTabSheet
    int ActivePageIndex() const { return currentIndex(); }
    void SetActivePageIndex(int index);
    QWidget *ActivePage() const { return currentWidget(); }
    void SetActivePage(QWidget *page);
    bool HotTrack() const;
    void SetHotTrack(bool on);

    TNotifyEvent OnChange;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    class Tabs;
    friend class Tabs;
    void PageChanged(int index);
    // Moves the focus off the shown page; false when an exit rule took it back.
    bool FocusLeavesPage();
    int operatorDepth_ = 0;
};

// One panel of a TStatusBar.
class TStatusPanel {
public:
    explicit TStatusPanel(QLabel *label) : label_(label) {}
    QString Text() const { return label_->text(); }
    void SetText(const QString &text) { label_->setText(text); }
    int Width() const { return width_; }
    void SetWidth(int width);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    QLabel *Label() const { return label_; }

private:
    QLabel *label_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
};

// A status bar made of panels with a width, an alignment and a text; the last panel takes the
// rest of the bar. In a .ui the dynamic properties make the panels: "PanelWidths" "75,130,50",
// "PanelAlignments" "center,center,left" (left, right, center), "PanelTexts" (string list).
class TStatusBar : public TControlOf<QStatusBar> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString PanelWidths READ PanelWidths WRITE SetPanelWidths)
    Q_PROPERTY(QString PanelAlignments READ PanelAlignments WRITE SetPanelAlignments)
    Q_PROPERTY(QStringList PanelTexts READ PanelTexts WRITE SetPanelTexts)
public:
    explicit TStatusBar(QWidget *parent = nullptr);
    ~TStatusBar() override;
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    TStatusPanel *Panels(int index) const;   // EListError outside the panels
    TStatusPanel *AddPanel(int width, TAlignment alignment = taLeftJustify, const QString &text = {});
    void ClearPanels();

    QString PanelWidths() const;
    void SetPanelWidths(const QString &widths);
    QString PanelAlignments() const;
    void SetPanelAlignments(const QString &alignments);
    QStringList PanelTexts() const;
    void SetPanelTexts(const QStringList &texts);

private:
    void EnsurePanels(int count);
    void Relayout();
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
};

// A track bar. OnChange whenever Position changes, by the operator or the program.
class TTrackBar : public TControlOf<QSlider> {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    explicit TTrackBar(QWidget *parent = nullptr);
    int Position() const { return value(); }
    void SetPosition(int position) { setValue(position); }
    int Min() const { return minimum(); }
    void SetMin(int min) { setMinimum(min); }
    int Max() const { return maximum(); }
    void SetMax(int max) { setMaximum(max); }
    int Frequency() const { return tickInterval(); }
    void SetFrequency(int ticks) { setTickInterval(ticks); }

    TNotifyEvent OnChange;
};
