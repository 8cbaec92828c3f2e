// A stand-in for the controller device's updater beside the test program, where the embedded
// server looks for one, for as long as the object lives.
//
// Every test program of that folder finds it there while it lives, and their servers take it
// for theirs: a backup "made" by it is never written, and the page offers a restore. A test that
// puts one there is built into a folder of its own (`tarvik_test_in_own_folder`); where another
// program shares the folder none is put there, and `problem()` names them.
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
        const QStringList others = otherPrograms();
        if (!others.isEmpty()) {
            m_problem = QStringLiteral("the updater would be theirs too: ")
                    + others.join(QStringLiteral(", "));
            return;
        }
        QFile file(m_path);
        // One left by a run that crashed serves as well. It makes nothing: a backup handed to it
        // is never written, which the server reports as failed.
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

    bool present() const { return m_problem.isEmpty() && QFileInfo(m_path).isFile(); }
    // Why none was put there; empty when it was.
    QString problem() const
    {
        if (!m_problem.isEmpty() || present())
            return m_problem;
        return QStringLiteral("%1 could not be written").arg(m_path);
    }

private:
    // The other programs in this program's folder, each of which would find the updater too.
    static QStringList otherPrograms()
    {
        QStringList others = QDir(QCoreApplication::applicationDirPath())
                                     .entryList(QDir::Files | QDir::Executable);
        others.removeAll(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        others.removeAll(QStringLiteral("TarvikUpdater"));
        return others;
    }

    const QString m_path;
    QString m_problem;
    bool m_made = false;
};
