// A stand-in for the controller device's updater beside the test program, where the embedded
// server looks for one, for as long as the object lives.
//
// Every test program of that folder finds it there while it lives, and their servers take it
// for theirs: a backup "made" by it is never written, and the page offers a restore. A test that
// puts one there is built into a folder of its own (`tarvik_test_in_own_folder`), and checks
// with `otherPrograms()` that no other program shares it.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

class UpdaterBesideProgram
{
public:
    UpdaterBesideProgram()
        : m_path(QCoreApplication::applicationDirPath() + QStringLiteral("/TarvikUpdater"))
    {
        QFile file(m_path);
        // One left by a run that crashed serves as well. It does nothing: a server that hands it
        // a job is told the job failed.
        m_made = !file.exists() && file.open(QIODevice::WriteOnly)
                && file.write("#!/bin/false\n") > 0;
    }
    ~UpdaterBesideProgram()
    {
        if (m_made)
            QFile::remove(m_path);
    }
    UpdaterBesideProgram(const UpdaterBesideProgram &) = delete;
    UpdaterBesideProgram &operator=(const UpdaterBesideProgram &) = delete;

    bool present() const { return QFileInfo(m_path).isFile(); }

    // The other programs in this program's folder, each of which would find the updater too.
    static QStringList otherPrograms()
    {
        QStringList others = QDir(QCoreApplication::applicationDirPath())
                                     .entryList(QDir::Files | QDir::Executable);
        others.removeAll(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        others.removeAll(QStringLiteral("TarvikUpdater"));
        return others;
    }

private:
    const QString m_path;
    bool m_made = false;
};
