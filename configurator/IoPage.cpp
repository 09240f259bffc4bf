// The I/O parameter tab: buzzer, relay automation, ID match check.
#include "Main.h"

void TForm1::BindIoPage() {}
