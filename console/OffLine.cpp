// Off-line records, the reader clock and the relays.
#include "Main.h"

void TForm1::BindOffLinePage() {}

void TForm1::ShowOffLinePage() {}
