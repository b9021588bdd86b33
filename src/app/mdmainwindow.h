#pragma once

#include <QMainWindow>

class QStackedWidget;
class QVBoxLayout;
class QWidget;

// The main window: the sidebar with the progress panel under it on the left, the chosen view on
// the right, and a bottom bar 35 pixels high. Its frame is saved under "Main".
class MDMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MDMainWindow(QWidget *parent = nullptr);

    // The sidebar's column: the sidebar view goes on top, the progress panel below it.
    QWidget *sidebarColumn() const { return m_sidebarColumn; }
    QVBoxLayout *sidebarLayout() const { return m_sidebarLayout; }
    QStackedWidget *contentArea() const { return m_content; }
    QWidget *bottomBar() const { return m_bottomBar; }

    // Restores the frame saved under "Main", or centres the window when none is saved.
    void restoreFrame();
    void saveFrame() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *m_sidebarColumn = nullptr;
    QVBoxLayout *m_sidebarLayout = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_bottomBar = nullptr;
};
