// The communication port tab: TCP/IP, RS-485 and Wiegand settings.
#include "Main.h"

void TForm1::BindCommPortPage() {}
