/*
 * Holds a title and an icon name and shows them in an MDStatePane made when the view is first
 * needed. The pane's title is text(), which adds the application's name after a dash once
 * setApplication has been called. refresh does nothing until the view is loaded and then only
 * retitles the pane.
 */
#include "mdplaceholdercontroller.h"

#include "mdstatepane.h"

#include <QLabel>

MDPlaceholderController::MDPlaceholderController(const MDQueries &queries, const QString &title, const QString &iconName, QObject *parent)
    : MDDataController(queries, parent)
    , m_title(title)
    , m_iconName(iconName)
{
}

MDPlaceholderController::~MDPlaceholderController()
{
    destroyView();
}

void MDPlaceholderController::setApplication(const MDApplication &application)
{
    m_application = application;
}

QString MDPlaceholderController::text() const
{
    if (m_application)
        return QStringLiteral("%1 — %2").arg(m_title, m_application->name());
    return m_title;
}

void MDPlaceholderController::refresh()
{
    if (!isViewLoaded())
        return;
    // The cast yields null if the view is not a state pane, and then nothing is retitled.
    if (auto *pane = qobject_cast<MDStatePane *>(view()))
        pane->setTitle(text());
}

QWidget *MDPlaceholderController::createView()
{
    auto *pane = new MDStatePane(m_iconName, text(), tr("This view is not available yet."));
    pane->setObjectName(m_title);
    return pane;
}
