#pragma once

#include <QIcon>
#include <QList>
#include <QWidget>

// A row of joined toggle segments, one selected at a time (the view switch of the views).
// Keyboard: Tab gives it focus, Left and Right move the selection.
class MDSegmentedControl : public QWidget
{
    Q_OBJECT

public:
    explicit MDSegmentedControl(QWidget *parent = nullptr);

    void addSegment(const QIcon &icon, const QString &title);
    int count() const { return int(m_segments.size()); }
    QString title(int index) const { return m_segments.value(index).title; }

    int selectedSegment() const { return m_selected; }
    // Selects a segment without telling the user's action signal.
    void setSelectedSegment(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Icons only, the titles in tool tips: a narrow view still shows every segment.
    bool isCompact() const { return m_compact; }
    void setCompact(bool compact);
    // The width with the titles.
    int fullWidth() const;

signals:
    // The user chose a segment.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Segment {
        QIcon icon;
        QString title;
    };
    QList<qreal> segmentWidths() const;
    QList<qreal> segmentWidths(bool compact) const;
    int heightHint() const;
    int segmentAt(const QPoint &pos) const;
    void choose(int index);

    QList<Segment> m_segments;
    int m_selected = 0;
    bool m_compact = false;
};
