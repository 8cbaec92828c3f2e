// Where the fixed files of the host lie. Production uses the machine's own root "/"; only
// test code constructs another, so that nothing a test does reaches this machine's files.
// Neither the environment nor the API can move it. Plain value, usable on any thread.
#pragma once

#include <QString>

class SystemRoot
{
public:
    // The machine itself: "/", the program's own folder and the system's temporary folder.
    SystemRoot();
    // A folder standing in for "/" (tests). The program's folder defaults to
    // "<root>/program", the temporary folder to "<root>/tmp".
    explicit SystemRoot(const QString &root, const QString &programFolder = {},
                        const QString &temporaryFolder = {});

    // Whether this is the machine's own root.
    bool isMachineRoot() const { return m_root == QLatin1String("/"); }
    const QString &root() const { return m_root; }
    // An absolute path of the host, such as "/opt/tarvik/.updater-args", below the root.
    QString path(const QString &absolutePath) const;
    // The folder of the running program, where auxiliary programs are looked for first.
    QString programFolder() const;
    QString programFile(const QString &name) const;
    QString temporaryFolder() const;

    // Whether `root` names the machine's own root however it is spelled ("/", "//", "/x/..").
    static bool namesMachineRoot(const QString &root);

private:
    QString m_root;
    QString m_programFolder;
    QString m_temporaryFolder;
};
