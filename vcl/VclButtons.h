// The bitmap button: a TButton with a kind that gives it a glyph from the Qt style and its
// Enter/Esc role.
#pragma once

#include "VclStdCtrls.h"

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

// - bkOK and bkYes are default buttons (Enter), bkCancel and bkNo cancel buttons (Esc);
//   SetDefault/SetCancel may change that afterwards.
// - bkClose closes its window after its OnClick handler has run (not when the handler raised).
// - In a .ui: <property name="Kind" stdset="0"><string>bkOK</string></property>; the caption is
//   the Qt "text" property. A custom glyph: the Qt "icon" property with Kind bkCustom.
class TBitBtn : public TButton {
    Q_OBJECT
    Q_PROPERTY(QString Kind READ KindName WRITE SetKindName)
public:
    explicit TBitBtn(QWidget *parent = nullptr);
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind kind);
    QString KindName() const;
    void SetKindName(const QString &name);

protected:
    void Clicked() override;

private:
    TBitBtnKind kind_ = bkCustom;
};
