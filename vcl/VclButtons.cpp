/*
 * Gives TBitBtn its kind. One table pairs each kind with the name used by the .ui "Kind" property
 * and with a style pixmap. SetKind sets the Enter and Esc roles and the glyph, and Clicked closes
 * the window for bkClose once OnClick has gone through. Glyph icons are cached per style in a
 * child object of that style, found again by its object name, so every button under one style
 * shares one set and the set is deleted with the style.
 */
#include "VclButtons.h"

#include <QIcon>
#include <QPointer>
#include <QStyle>

#include <array>

namespace {

struct KindInfo {
    TBitBtnKind kind;
    const char *name;
    QStyle::StandardPixmap glyph;
};

constexpr KindInfo kKinds[] = {
    {bkCustom, "bkCustom", QStyle::SP_CustomBase},
    {bkOK, "bkOK", QStyle::SP_DialogOkButton},
    {bkCancel, "bkCancel", QStyle::SP_DialogCancelButton},
    {bkHelp, "bkHelp", QStyle::SP_DialogHelpButton},
    {bkYes, "bkYes", QStyle::SP_DialogYesButton},
    {bkNo, "bkNo", QStyle::SP_DialogNoButton},
    {bkClose, "bkClose", QStyle::SP_DialogCloseButton},
    {bkAbort, "bkAbort", QStyle::SP_DialogAbortButton},
    {bkRetry, "bkRetry", QStyle::SP_DialogRetryButton},
    {bkIgnore, "bkIgnore", QStyle::SP_DialogIgnoreButton},
    {bkAll, "bkAll", QStyle::SP_DialogYesToAllButton},
};

// Number of kinds, which sizes the cache arrays in Glyphs; it follows the table, so a row added
// there is counted here.
constexpr size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

// The style's glyph of each kind, made once and shared by every button of that kind: asking the
// style for an icon looks it up afresh each time. The glyphs live with the style they came from.
class Glyphs : public QObject {
public:
    static constexpr const char *kName = "TBitBtnGlyphs";
    explicit Glyphs(QStyle *style) : QObject(style) { setObjectName(QLatin1String(kName)); }
    const QIcon &Of(const KindInfo &kind) {
        // The slot comes from pointer distance into kKinds, so kind must be a reference to an
        // element of the table itself, never a copy; with a copy the index would be meaningless.
        const size_t i = static_cast<size_t>(&kind - kKinds);
        // The style is asked only on the first request per kind; made_ starts all false through
        // its value-initialiser.
        if (!made_[i]) {
            icons_[i] = static_cast<QStyle *>(parent())->standardIcon(kind.glyph);
            made_[i] = true;
        }
        return icons_[i];
    }

private:
    std::array<QIcon, kKindCount> icons_;
    std::array<bool, kKindCount> made_{};
};

const QIcon &Glyph(QStyle *style, const KindInfo &kind) {
    // QPointer turns null when the cache is deleted along with its style, so a stale pointer is
    // never used.
    static QPointer<Glyphs> last;   // most buttons share the application's style
    if (!last || last->parent() != style) {
        // Only direct children are searched by the fixed object name: a second style gets its own
        // cache, and a cache made earlier for this style is found again rather than duplicated.
        QObject *found = style->findChild<QObject *>(QLatin1String(Glyphs::kName), Qt::FindDirectChildrenOnly);
        last = found ? static_cast<Glyphs *>(found) : new Glyphs(style);
    }
    return last->Of(kind);
}

}  // namespace

TBitBtn::TBitBtn(QWidget *parent) : TButton(parent) {}

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    SetDefault(kind == bkOK || kind == bkYes);
    SetCancel(kind == bkCancel || kind == bkNo);
    // bkCustom never touches the icon, so a glyph set through the Qt icon property stays;
    // switching to bkCustom from another kind also keeps the earlier glyph.
    for (const KindInfo &k : kKinds)
        if (k.kind == kind && kind != bkCustom) setIcon(Glyph(style(), k));
}

QString TBitBtn::KindName() const {
    for (const KindInfo &k : kKinds)
        if (k.kind == kind_) return QString::fromLatin1(k.name);
    return QStringLiteral("bkCustom");
}

void TBitBtn::SetKindName(const QString &name) {
    for (const KindInfo &k : kKinds)
        if (name == QLatin1String(k.name)) {
            SetKind(k.kind);
            return;
        }
    // An unknown name falls back to bkCustom rather than keeping the previous kind.
    SetKind(bkCustom);
}

void TBitBtn::Clicked() {
    const bool ok = FireEvent(OnClick, this);
    // FireEvent reports false when the handler raised, and then the window stays open.
    if (ok && kind_ == bkClose) window()->close();
}
