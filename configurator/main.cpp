// Parvane, the parameter configurator: one window on one reader.
#include "Main.h"

int main(int, char **argv) {
    // Qt sees only the program's name: nothing is configured from a command line.
    Application->Initialize(argv[0]);
    Application->SetTitle("Parvane");
    Form1 = new TForm1;
    Form1->show();
    const int code = Application->Run();
    delete Form1;
    Form1 = nullptr;
    return code;
}
