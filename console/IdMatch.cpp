// The ID-match list: its file, its collection from the field, upload and download.
#include "Main.h"

void TForm1::BindIdMatchPage() {}

void TForm1::ShowIdMatchPage() {}
