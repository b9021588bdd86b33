#pragma once

#include <QWidget>

class MDGraphView;

// The five graphs of a sales view: one large graph of the chosen figure over four small filled
// graphs (downloads, sales, updates, revenue) with their captions.
class MDGraphsPart : public QWidget
{
    Q_OBJECT

public:
    explicit MDGraphsPart(QWidget *parent = nullptr);

    MDGraphView *mainGraph() const { return m_mainGraph; }
    MDGraphView *downloadsGraph() const { return m_downloadsGraph; }
    MDGraphView *salesGraph() const { return m_salesGraph; }
    MDGraphView *updatesGraph() const { return m_updatesGraph; }
    MDGraphView *revenueGraph() const { return m_revenueGraph; }

private:
    MDGraphView *m_mainGraph = nullptr;
    MDGraphView *m_downloadsGraph = nullptr;
    MDGraphView *m_salesGraph = nullptr;
    MDGraphView *m_updatesGraph = nullptr;
    MDGraphView *m_revenueGraph = nullptr;
};
