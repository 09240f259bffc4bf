// Tag identification: the repeated and one-shot identifications and the tag list.
#include "Main.h"

void TForm1::BindIdentificationPage() {
}
