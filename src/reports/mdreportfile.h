#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The one way a downloaded report reaches the download folder.
class MDReportFile
{
public:
    // Writes the data beside its final path (inside folder) and renames it into place, so that a
    // reader never sees half a report. The rename replaces the directory entry itself: a symbolic
    // link of that name is replaced, never followed out of the folder. False with the reason in
    // error when the folder is missing or the write or rename failed; nothing is left behind then.
    static bool writeAtomically(const QString &folder, const QString &path, const QByteArray &data, QString *error);

    // Saves a downloaded report under fileName in the "Download Path" folder, as writeAtomically
    // does. Answers its path; an empty one with the sentence for the user in error when it
    // could not be saved.
    static QString saveDownloaded(const QString &fileName, const QByteArray &data, QString *error);

    // The files to import for paths given by the user (opened, dropped or named on the command
    // line): a file stays as it is given, whatever its name (the import says what it cannot
    // read); a folder gives the report files inside it and its subfolders, those named *.txt or
    // *.txt.gz, in name order. Symbolic links to folders are not followed.
    static QStringList collect(const QStringList &paths);

    // Whether a file name is that of a report: *.txt, or *.txt.gz as saved from the website.
    static bool hasReportName(const QString &fileName);

private:
    MDReportFile() = delete;
};
