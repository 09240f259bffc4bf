#include "VclButtons.h"

#include <QStyle>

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

}  // namespace

TBitBtn::TBitBtn(QWidget *parent) : TButton(parent) {}

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    SetDefault(kind == bkOK || kind == bkYes);
    SetCancel(kind == bkCancel || kind == bkNo);
    for (const KindInfo &k : kKinds)
        if (k.kind == kind && kind != bkCustom) setIcon(style()->standardIcon(k.glyph, nullptr, this));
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
    SetKind(bkCustom);
}

void TBitBtn::Clicked() {
    const bool ok = FireEvent(OnClick, this);
    if (ok && kind_ == bkClose) window()->close();
}
