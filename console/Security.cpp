// Gen2 security: passwords, lock, kill and the EAS flag and alarm.
#include "Main.h"

void TForm1::BindSecurityPage() {}

void TForm1::ShowSecurityPage() {}
