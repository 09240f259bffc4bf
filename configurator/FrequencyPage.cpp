// The "RF Parameter" tab: the Frequency page.
#include "Main.h"

void TForm1::BindFrequencyPage() {}
