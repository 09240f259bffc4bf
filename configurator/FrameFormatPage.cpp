// The frame format tab.
#include "Main.h"

void TForm1::BindFrameFormatPage() {}
