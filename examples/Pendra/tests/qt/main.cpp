// The Qt tests need one application object, on the offscreen platform so they
// never open a window on the developer's screen.
#include <gtest/gtest.h>

#include <QApplication>

#include "dialog_builder.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pendra::qt::useClassicStyle();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
