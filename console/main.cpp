// Lumetto, the tag operations console.
#include "Main.h"

int main(int, char **argv) {
    // Qt sees only the program name: nothing on the command line changes the program.
    Application->Initialize(argv[0]);
    Application->SetTitle(QStringLiteral("Lumetto"));
    TForm1 window;
    Form1 = &window;
    window.show();
    const int result = Application->Run();
    Form1 = nullptr;
    return result;
}
