// ISO 18000-6B memory: read, write and lock bytes, and the multiple byte tab.
#include "Main.h"

void TForm1::BindIsoMemoryPage() {}

void TForm1::ShowIsoMemoryPage() {}
