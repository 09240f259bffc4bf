/*
 * Implements the page control with its tab sheets, the status bar with its panels, and the track
 * bar. TPageControl fires OnChange only for page changes made while operatorDepth_ is above zero,
 * which its own tab bar and its key handler raise around the base-class event handling. Before a
 * click, wheel or Ctrl+key page change it calls FocusLeavesPage, which lets an exit rule keep the
 * page. TTabSheet finds its control by walking up its parents, and TStatusBar keeps one
 * TStatusPanel per QLabel child and lays them out again after changes.
 */
#include "VclComCtrls.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

// ---- TTabSheet

TTabSheet::TTabSheet(QWidget *parent) : TControlOf<QWidget>(parent) {}

TPageControl *TTabSheet::PageControl() const {
    // The walk goes past intermediate parents such as the tab widget's internal stack, which sits
    // between a page and its TPageControl.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *pc = qobject_cast<TPageControl *>(w)) return pc;
    return nullptr;
}

int TTabSheet::PageIndex() const {
    TPageControl *pc = PageControl();
    return pc ? pc->indexOf(const_cast<TTabSheet *>(this)) : -1;
}

QString TTabSheet::Caption() const {
    TPageControl *pc = PageControl();
    const int i = PageIndex();
    // Off a page control the caption is read back from the window title, which SetCaption always
    // writes as well.
    return i >= 0 ? pc->tabText(i) : windowTitle();
}

void TTabSheet::SetCaption(const QString &caption) {
    setWindowTitle(caption);
    if (const int i = PageIndex(); i >= 0) PageControl()->setTabText(i, caption);
}

bool TTabSheet::TabVisible() const {
    const int i = PageIndex();
    // A sheet not on a page control reports its tab as hidden.
    return i >= 0 && PageControl()->isTabVisible(i);
}

void TTabSheet::SetTabVisible(bool on) {
    if (const int i = PageIndex(); i >= 0) PageControl()->setTabVisible(i, on);
}

// ---- TPageControl

// The tab bar marks the operator's own changes, so that only they fire OnChange.
class TPageControl::Tabs : public QTabBar {
public:
    explicit Tabs(TPageControl *owner) : QTabBar(owner), owner_(owner) {}

protected:
    void mousePressEvent(QMouseEvent *e) override {
        const int target = tabAt(e->position().toPoint());
        // A click on another tab is swallowed when the focus cannot leave the page; a click on the
        // current tab or on empty bar space goes through without the check.
        if (target >= 0 && target != currentIndex() && !owner_->FocusLeavesPage()) return;
        Marked([&] { QTabBar::mousePressEvent(e); });
    }
    void mouseReleaseEvent(QMouseEvent *e) override { Marked([&] { QTabBar::mouseReleaseEvent(e); }); }
    void keyPressEvent(QKeyEvent *e) override { Marked([&] { QTabBar::keyPressEvent(e); }); }
#if QT_CONFIG(wheelevent)
    void wheelEvent(QWheelEvent *e) override {
        // The wheel is always checked because it can switch pages wherever the pointer rests on
        // the bar.
        if (!owner_->FocusLeavesPage()) return;
        Marked([&] { QTabBar::wheelEvent(e); });
    }
#endif

private:
    // The depth is raised around the base handler so that currentChanged, emitted synchronously
    // inside it, is seen by PageChanged as the operator's change; a counter rather than a flag
    // copes with nesting.
    template <class F>
    void Marked(F f) {
        ++owner_->operatorDepth_;
        f();
        --owner_->operatorDepth_;
    }
    TPageControl *owner_;
};

TPageControl::TPageControl(QWidget *parent) : TControlOf<QTabWidget>(parent) {
    setTabBar(new Tabs(this));
    SetHotTrack(true);
    // Every page change reaches PageChanged, including SetActivePageIndex and adding pages; the
    // depth check there filters them.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
}

TTabSheet *TPageControl::Pages(int index) const {
    return qobject_cast<TTabSheet *>(widget(index));
}

void TPageControl::SetActivePageIndex(int index) {
    // Indices outside the pages are ignored without an error.
    if (index >= 0 && index < count()) setCurrentIndex(index);
}

void TPageControl::SetActivePage(QWidget *page) {
    const int i = indexOf(page);
    if (i >= 0) setCurrentIndex(i);
}

bool TPageControl::HotTrack() const {
    return tabBar()->testAttribute(Qt::WA_Hover);
}

void TPageControl::SetHotTrack(bool on) {
    tabBar()->setAttribute(Qt::WA_Hover, on);
}

void TPageControl::keyPressEvent(QKeyEvent *e) {
    // Ctrl+Tab and Ctrl+PgUp/PgDn change pages from inside them.
    const bool pageKey = (e->modifiers() & Qt::ControlModifier) &&
                         (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab || e->key() == Qt::Key_PageUp ||
                          e->key() == Qt::Key_PageDown);
    // Only the page keys are checked; every other key still passes through the base handler with
    // the depth raised.
    if (pageKey && !FocusLeavesPage()) return;
    ++operatorDepth_;
    QTabWidget::keyPressEvent(e);
    --operatorDepth_;
}

bool TPageControl::FocusLeavesPage() {
    QWidget *page = currentWidget();
    QWidget *focus = QApplication::focusWidget();
    // With no page, no focus or the focus outside the page, there is nothing to leave.
    if (!page || !focus || !page->isAncestorOf(focus)) return true;
    // The focus goes to the tabs first, so that the exit rule of the focused control runs while
    // its page is still shown; a rule that takes the focus back keeps the page.
    tabBar()->setFocus(Qt::MouseFocusReason);
    // If the focus is back inside the page after the move, an exit rule took it back; no focus at
    // all counts as having left.
    QWidget *now = QApplication::focusWidget();
    return !now || !page->isAncestorOf(now);
}

void TPageControl::PageChanged(int) {
    if (operatorDepth_ > 0) FireEvent(OnChange, this);
}

// ---- TStatusBar

void TStatusPanel::SetWidth(int width) {
    // Negative widths are clamped to 0.
    width_ = std::max(0, width);
}

void TStatusPanel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    Qt::Alignment a = Qt::AlignVCenter;
    // For example taRightJustify gives AlignRight|AlignVCenter; any value other than center or
    // right ends up left.
    a |= alignment == taCenter ? Qt::AlignHCenter : alignment == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
    label_->setAlignment(a);
}

TStatusBar::TStatusBar(QWidget *parent) : TControlOf<QStatusBar>(parent) {
    setSizeGripEnabled(false);
}

TStatusBar::~TStatusBar() = default;

TStatusPanel *TStatusBar::Panels(int index) const {
    if (index < 0 || index >= PanelCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return panels_[index].get();
}

TStatusPanel *TStatusBar::AddPanel(int width, TAlignment alignment, const QString &text) {
    auto *label = new QLabel(text, this);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    // The panel holds the label without owning it; the label's Qt parent is the bar, and
    // ClearPanels deletes it explicitly.
    panels_.push_back(std::make_unique<TStatusPanel>(label));
    TStatusPanel *p = panels_.back().get();
    p->SetWidth(width);
    p->SetAlignment(alignment);
    addWidget(label);
    // Relayout after each addition lets the new last panel take the stretch from the one before
    // it.
    Relayout();
    return p;
}

void TStatusBar::ClearPanels() {
    for (auto &p : panels_) {
        removeWidget(p->Label());
        // The label is deleted before panels_ is cleared, so no panel outlives its label.
        delete p->Label();
    }
    panels_.clear();
}

void TStatusBar::Relayout() {
    // Fixed widths; the last panel stretches over the rest, as on the Windows bar.
    for (size_t i = 0; i < panels_.size(); ++i) {
        QLabel *l = panels_[i]->Label();
        const bool last = i + 1 == panels_.size();
        if (last) {
            l->setMinimumWidth(panels_[i]->Width());
            l->setMaximumWidth(QWIDGETSIZE_MAX);
        } else {
            l->setFixedWidth(panels_[i]->Width());
        }
        // Removing and adding again is how the stretch factor changes: 1 for the last label, 0 for
        // the others.
        removeWidget(l);
        addWidget(l, last ? 1 : 0);
        l->show();
    }
}

void TStatusBar::EnsurePanels(int count) {
    while (PanelCount() < count) AddPanel(50);
}

QString TStatusBar::PanelWidths() const {
    QStringList parts;
    for (auto &p : panels_) parts << QString::number(p->Width());
    return parts.join(QLatin1Char(','));
}

void TStatusBar::SetPanelWidths(const QString &widths) {
    // "75,130,50" gives three panels of widths 75, 130 and 50; empty parts are skipped and a
    // non-number gives 0, so "75,,x" yields 75 and 0. Panels beyond the list keep their widths.
    const QStringList parts = widths.split(QLatin1Char(','), Qt::SkipEmptyParts);
    EnsurePanels(parts.size());
    for (int i = 0; i < parts.size(); ++i) panels_[i]->SetWidth(parts[i].trimmed().toInt());
    Relayout();
}

QString TStatusBar::PanelAlignments() const {
    QStringList parts;
    for (auto &p : panels_)
        parts << (p->Alignment() == taCenter ? QStringLiteral("center")
                  : p->Alignment() == taRightJustify ? QStringLiteral("right") : QStringLiteral("left"));
    return parts.join(QLatin1Char(','));
}

void TStatusBar::SetPanelAlignments(const QString &alignments) {
    const QStringList parts = alignments.split(QLatin1Char(','), Qt::SkipEmptyParts);
    EnsurePanels(parts.size());
    for (int i = 0; i < parts.size(); ++i) {
        const QString a = parts[i].trimmed().toLower();
        // Matching ignores case and spaces; an unknown word means left.
        panels_[i]->SetAlignment(a == QLatin1String("center") ? taCenter : a == QLatin1String("right") ? taRightJustify : taLeftJustify);
    }
}

QStringList TStatusBar::PanelTexts() const {
    QStringList out;
    for (auto &p : panels_) out << p->Text();
    return out;
}

void TStatusBar::SetPanelTexts(const QStringList &texts) {
    EnsurePanels(texts.size());
    // No Relayout here: texts do not change sizes, and panels created by EnsurePanels were laid
    // out by AddPanel.
    for (int i = 0; i < texts.size(); ++i) panels_[i]->SetText(texts[i]);
}

// ---- TTrackBar

TTrackBar::TTrackBar(QWidget *parent) : TControlOf<QSlider>(parent) {
    setOrientation(Qt::Horizontal);
    setTickPosition(QSlider::TicksBelow);
    setRange(0, 10);
    setTickInterval(1);
    // Connected after the range is set, so construction fires no OnChange; from here on every
    // value change fires, including clamping by SetMin or SetMax.
    connect(this, &QSlider::valueChanged, this, [this](int) { FireEvent(OnChange, this); });
}
