// The "RF Parameter" tab: the Antenna Power and Supported Protocol pages.
#include "Main.h"

void TForm1::BindRfPages() {}
