#pragma once

#include <QByteArray>
#include <QString>

// The one way a downloaded report reaches the download folder.
class MDReportFile
{
public:
    // Writes the data beside its final path (inside folder) and renames it into place, so that a
    // reader never sees half a report. The rename replaces the directory entry itself: a symbolic
    // link of that name is replaced, never followed out of the folder. False with the reason in
    // error when the folder is missing or the write or rename failed; nothing is left behind then.
    static bool writeAtomically(const QString &folder, const QString &path, const QByteArray &data, QString *error);

private:
    MDReportFile() = delete;
};
