// Gen2 memory: read and write words, the content list, the EPC length and the multi-word tab.
#include "Main.h"

void TForm1::BindGen2MemoryPage() {
}
