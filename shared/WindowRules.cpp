/*
 * Key filters for number and hex boxes, a clamp rule for number edits, hex text for bytes and
 * pop-up menu builders; each function stands alone and none keeps state between calls.
 */
#include "WindowRules.h"

#include <utility>

void DigitKey(char &Key) {
    // Key 8 is backspace; a refused key is zeroed through the reference, so the caller sees it
    // dropped.
    if (!((Key >= '0' && Key <= '9') || Key == 8)) Key = 0;
}

void HexKey(char &Key) {
    if (Key >= 'a' && Key <= 'f') {
        // The letter is shifted by its distance from 'a', so 'c' becomes 'C'.
        Key = static_cast<char>(Key - 'a' + 'A');
        return;
    }
    if (!((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'F') || Key == 8)) Key = 0;
}

void ClampNumberEdit(TObject *sender, int limit, const QString &tooLarge, const QString &notANumber) {
    auto *edit = qobject_cast<TEdit *>(sender);
    // A sender that is not a TEdit is ignored.
    if (!edit) return;
    int value = 0;
    if (!TryStrToInt(edit->Text(), value)) edit->SetText(notANumber);
    else if (value > limit) edit->SetText(tooLarge);
}

QString ByteToHex(uint8_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Example: 0xA7 gives kDigits[10] 'A', then kDigits[7] '7'.
    const char text[2] = {kDigits[value >> 4], kDigits[value & 0x0F]};
    return QString::fromLatin1(text, 2);
}

QString BytesToHex(const uint8_t *bytes, int count, bool spaced) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    if (!bytes || count <= 0) return QString();
    // Written straight into the text's own buffer: the tag list makes one of these per record.
    const int step = spaced ? 4 : 2;
    // Each byte takes step characters, so 3 bytes spaced make 12; every slot is written below, so
    // none stays uninitialized.
    QString text(count * step, Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < count; ++i, out += step) {
        out[0] = QChar(kDigits[bytes[i] >> 4]);
        out[1] = QChar(kDigits[bytes[i] & 0x0F]);
        if (spaced) out[2] = out[3] = QLatin1Char(' ');
    }
    return text;
}

TPopupMenu *NewPopupMenu(QWidget *owner, const QString &name) {
    auto *menu = new TPopupMenu(owner);
    menu->setObjectName(name);
    return menu;
}

TMenuItem *AddMenuItem(TPopupMenu *menu, const QString &name, const QString &caption, TNotifyEvent onClick) {
    TMenuItem *item = menu->Add(caption, std::move(onClick));
    item->setObjectName(name);
    return item;
}
