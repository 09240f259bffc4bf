// Off-line records, the reader clock and the relays.
#include "Main.h"

void TForm1::BindOffLinePage() { SaveDialog1 = new TSaveDialog(this); }

void TForm1::ShowOffLinePage() {}

void TForm1::SaveWithBackup(const TStrings &, TSaveDialog *) {}
