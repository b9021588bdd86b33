#include "mdmainwindow.h"

#include "platform/settings.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
const char *const kFrameName = "Main";
constexpr int kBottomBorder = 35;
}

MDMainWindow::MDMainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Mardel"));
    setMinimumSize(760, 480);

    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setChildrenCollapsible(false);

    m_sidebarColumn = new QWidget(splitter);
    m_sidebarLayout = new QVBoxLayout(m_sidebarColumn);
    m_sidebarLayout->setContentsMargins(0, 0, 0, 0);
    m_sidebarLayout->setSpacing(0);
    m_sidebarColumn->setMinimumWidth(200);

    m_content = new QStackedWidget(splitter);
    auto *welcome = new QLabel(tr("Mardel"), m_content);
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setEnabled(false);
    m_content->addWidget(welcome);

    splitter->addWidget(m_sidebarColumn);
    splitter->addWidget(m_content);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 760});
    outer->addWidget(splitter, 1);

    m_bottomBar = new QWidget(central);
    m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
    m_bottomBar->setFixedHeight(kBottomBorder);
    auto *bottomLayout = new QHBoxLayout(m_bottomBar);
    bottomLayout->setContentsMargins(8, 2, 8, 2);
    outer->addWidget(m_bottomBar);

    setCentralWidget(central);
}

void MDMainWindow::restoreFrame()
{
    const QByteArray frame = Settings::value(QString::fromLatin1(kFrameName)).toByteArray();
    if (!frame.isEmpty() && restoreGeometry(frame))
        return;
    resize(1024, 680);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void MDMainWindow::saveFrame() const
{
    Settings::setValue(QString::fromLatin1(kFrameName), saveGeometry());
}

void MDMainWindow::closeEvent(QCloseEvent *event)
{
    saveFrame();
    QMainWindow::closeEvent(event);
}
