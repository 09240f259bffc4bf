// One Qt application for all tests of the layer, headless.
#include "Vcl.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    Application->Initialize("vcl_tests");
    Application->SetTitle(QStringLiteral("VclTests"));
    return RUN_ALL_TESTS();
}
