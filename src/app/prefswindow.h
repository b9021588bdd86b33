#pragma once

#include <QMainWindow>

// The preferences window. Escape closes it, after committing a field that is being edited
// (a cell editor would otherwise take Escape to drop the edit);
// its frame is saved under "Preferences" whenever it is hidden.
class PrefsWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit PrefsWindow(QWidget *parent = nullptr);

    // Restores the frame saved under "Preferences"; false when none is saved.
    bool restoreFrame();
    void saveFrame() const;
    // Ends the editing in progress so that the edited value is kept.
    void endEditing();
    // Closes the window as the Escape key does.
    void closeByEscape();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_shownBefore = false;
};
