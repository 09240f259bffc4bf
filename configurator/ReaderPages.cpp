// The "Reader" tab: the Work Mode and Other Function pages.
#include "Main.h"

void TForm1::BindReaderPages() {}
