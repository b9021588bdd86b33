#pragma once

#include <QObject>
#include <QPointer>

class QTreeView;

// Keeps one column of a table filling the room the other columns leave, like a stretched
// column, but never narrower than its contents need (up to a cap): a stretched column shrinks
// to nothing in a narrow window and cuts every name to an ellipsis, while this one keeps the
// names readable and lets the table scroll sideways instead. Text still cut shows whole in the
// cell's tool tip, which the model gives.
class MDFillColumn : public QObject
{
    Q_OBJECT

public:
    // Owned by the view.
    MDFillColumn(QTreeView *view, int column, int cap);

    // The width the column gets for a viewport of the given width.
    int widthFor(int viewportWidth) const;
    void update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QTreeView> m_view;
    int m_column;
    int m_cap;
    bool m_updating = false;
};
