#include "core/ui/interfacefont.h"
#include "printing/bundledfonts.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The server run of a suite without a server to run on is skipped (CTest's
    // SKIP_RETURN_CODE), not passed.
    if (qEnvironmentVariable("QINDRAL_TEST_ENGINE") == QStringLiteral("postgresql") &&
        qEnvironmentVariableIsEmpty("QINDRAL_TEST_PG_URL")) {
        std::fprintf(stderr, "QINDRAL_TEST_PG_URL names no PostgreSQL server: the server run is skipped\n");
        return 77;
    }
    QApplication app(argc, argv);
    // The typefaces the program ships, loaded as the program loads them.
    Printing::loadBundledFonts(QApplication::applicationDirPath());
    // The windows draw in the faces the program chooses for them.
    installInterfaceFont();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
