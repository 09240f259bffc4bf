#include "VclForms.h"
#include "VclComCtrls.h"
#include "VclStdCtrls.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QTextEdit>

TForm::TForm(QWidget *parent) : TControlOf<QWidget>(parent) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    if (QCoreApplication *app = QCoreApplication::instance()) app->installEventFilter(this);
}

TForm::~TForm() {
    if (QCoreApplication *app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void TForm::SetFixedClientSize(int width, int height) {
    setFixedSize(width, height);
}

void TForm::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // A restore from minimised arrives as a spontaneous show: not the program showing the form.
    if (e->spontaneous()) return;
    if (!placed_) {
        placed_ = true;
        if (minimumSize() != maximumSize()) setFixedSize(size().expandedTo(minimumSizeHint()));
        if (QScreen *s = screen()) {
            const QRect area = s->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    FireEvent(OnShow, this);
}

void TForm::closeEvent(QCloseEvent *e) {
    FireEvent(OnClose, this);
    e->accept();
}

namespace {

bool IsMemo(const QWidget *w) {
    for (; w; w = w->parentWidget())
        if (qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w)) return true;
    return false;
}

bool NamesDefault(const TTabSheet *page) { return page && page->isVisible() && !page->DefaultButton().isEmpty(); }

// The shown page whose own default button Enter takes, or null.
TTabSheet *DefaultPage(const QWidget *form, QWidget *focus) {
    for (QWidget *w = focus; w && w != form; w = w->parentWidget())
        if (auto *page = qobject_cast<TTabSheet *>(w); NamesDefault(page)) return page;
    TTabSheet *found = nullptr;
    for (TTabSheet *page : form->findChildren<TTabSheet *>())
        if (NamesDefault(page) && (!found || found->isAncestorOf(page))) found = page;
    return found;
}

// The button a group or page names as its default, when Enter may click it now.
TButton *NamedDefault(const QWidget *area, const QString &name) {
    auto *b = area->findChild<TButton *>(name);
    return b && b->isVisible() && b->isEnabled() ? b : nullptr;
}

}  // namespace

TButton *TForm::DialogKeyTarget(int key) const {
    return DialogKeyTarget(key, focusWidget());
}

TButton *TForm::DialogKeyTarget(int key, QWidget *focus) const {
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (focus && focus->window() != this) focus = nullptr;
    if (enter) {
        if (auto *b = qobject_cast<TButton *>(focus)) return b->isEnabled() ? b : nullptr;
        // The innermost group box that names its own default button decides alone.
        for (QWidget *area = focus ? focus->parentWidget() : nullptr; area && area != this;
             area = area->parentWidget()) {
            auto *group = qobject_cast<TGroupBox *>(area);
            if (!group || group->DefaultButton().isEmpty()) continue;
            return NamedDefault(group, group->DefaultButton());
        }
        // Then a shown page that names one, so Enter never falls on whichever comes first.
        if (TTabSheet *page = DefaultPage(this, focus)) return NamedDefault(page, page->DefaultButton());
    }
    std::vector<TButton *> candidates;
    for (TButton *b : findChildren<TButton *>()) {
        if (!b->isVisible() || !b->isEnabled()) continue;
        if (enter ? b->Default() : b->Cancel()) candidates.push_back(b);
    }
    if (candidates.empty()) return nullptr;
    // Prefer the button that shares the innermost container with the focused control.
    for (QWidget *area = focus ? focus->parentWidget() : nullptr; area && area != this; area = area->parentWidget()) {
        for (TButton *b : candidates)
            if (area->isAncestorOf(b)) return b;
    }
    return candidates.front();
}

bool TForm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto *e = static_cast<QKeyEvent *>(event);
    const int key = e->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return false;
    if (e->modifiers() & ~Qt::KeypadModifier) return false;
    auto *w = static_cast<QWidget *>(watched);
    if (w->window() != this) return false;
    // The first delivery decides; the copies for the parents (a memo ignores Esc) do not.
    const bool copy = event == lastKey_ && e->timestamp() == lastStamp_ && lastReceiver_ && w->isAncestorOf(lastReceiver_);
    if (copy) return false;
    lastKey_ = event;
    lastStamp_ = e->timestamp();
    lastReceiver_ = w;
    if (IsMemo(w)) return false;
    TButton *target = DialogKeyTarget(key, w);
    if (!target) return false;
    target->Click();
    return true;
}
