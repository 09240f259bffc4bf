// Off-line records, the reader clock and the relays.
#include "Main.h"

void TForm1::BindOffLinePage() {
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->SetFilter(QStringLiteral("Any File(*.*)|*.*|Text File(*.Txt)|*.Txt"));
}

void TForm1::ShowOffLinePage() {}
