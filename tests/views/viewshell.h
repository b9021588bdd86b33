#pragma once

// The sidebar and content area in a window, for the tests that render views: choosing a row by
// name, and screenshots at pixel ratios 1 and 2 (in MARDEL_VIEWS_SCREENSHOTS, else the test home).

#include "testhome.h"

#include "views/mdmenucontroller.h"
#include "viewmodels/mdoutlineitem.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QSplitter>

#include <gtest/gtest.h>

namespace ViewShell {

inline QString shotPath(const QString &name)
{
    QString dir = qEnvironmentVariable("MARDEL_VIEWS_SCREENSHOTS");
    if (dir.isEmpty())
        dir = TestHome::root();
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

// The sidebar and the content area side by side, as the main window holds them.
struct Shell {
    explicit Shell(MDMenuController &menu)
    {
        menu.setMainWindow(&window);
        auto *splitter = new QSplitter(Qt::Horizontal, &window);
        splitter->addWidget(menu.sidebarWidget());
        splitter->addWidget(menu.contentWidget());
        splitter->setStretchFactor(1, 1);
        splitter->setSizes({230, 870});
        window.setCentralWidget(splitter);
        exportItem = new QAction(QStringLiteral("Export"), &window);
        printItem = new QAction(QStringLiteral("Print"), &window);
        menu.setExportAction(exportItem);
        menu.setPrintAction(printItem);
        window.resize(1100, 700);
        window.show();
        QApplication::processEvents();
    }
    QMainWindow window;
    QAction *exportItem = nullptr;
    QAction *printItem = nullptr;
};

inline bool selectNamed(MDMenuController &menu, const QString &name)
{
    for (int row = 0; row < menu.numberOfRows(); ++row)
        if (menu.itemAtRow(row)->name() == name) {
            menu.selectRow(row);
            QApplication::processEvents();
            return true;
        }
    return false;
}

inline void saveBothRatios(QWidget &window, const QString &name)
{
    EXPECT_TRUE(window.grab().save(shotPath(name + QStringLiteral(".png"))));
    QImage hidpi(window.size() * 2, QImage::Format_ARGB32_Premultiplied);
    hidpi.setDevicePixelRatio(2);
    hidpi.fill(Qt::white);
    window.render(&hidpi);
    EXPECT_TRUE(hidpi.save(shotPath(name + QStringLiteral("@2x.png"))));
}

} // namespace ViewShell
