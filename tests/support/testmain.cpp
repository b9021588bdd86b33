#include "testhome.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // The private home must be in place before Qt or any store looks at the environment.
    TestHome::installProcessHome();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    // No test may reach the real hosts of the sales-report API or the exchange rates: unless a
    // test points them at a server of its own, they go to a closed local port.
    for (const char *variable : {"MARDEL_ASC_API_URL", "MARDEL_RATES_URL"})
        if (qgetenv(variable).isEmpty())
            qputenv(variable, "http://127.0.0.1:9");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
