// Stand-ins for the host's programs (timedatectl, systemctl, uptime, ip by default): shell
// scripts in a folder put first on PATH for this test program's lifetime, so that the real
// process runner runs them instead of the machine's. Each appends its name and arguments as
// one line to a log and prints canned output; each can be told its exit code or to hang.
// What a stub answers may depend on its first argument ("output.systemctl.is-enabled"
// before "output.systemctl").
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

class StubCommands
{
public:
    explicit StubCommands(const QString &folder,
                          const QStringList &programs = {QStringLiteral("timedatectl"),
                                                         QStringLiteral("systemctl"),
                                                         QStringLiteral("uptime"),
                                                         QStringLiteral("ip")})
        : m_folder(folder)
        , m_path(qgetenv("PATH"))
    {
        QDir().mkpath(folder);
        for (const QString &program : programs)
            addScript(program, standardBody());
        qputenv("PATH", QFile::encodeName(folder) + ':' + m_path);
    }
    ~StubCommands() { qputenv("PATH", m_path); }

    StubCommands(const StubCommands &) = delete;
    StubCommands &operator=(const StubCommands &) = delete;

    // A stub of its own; `body` is shell text run after the log line was written.
    bool addScript(const QString &program, const QByteArray &body) const
    {
        QFile script(QDir(m_folder).filePath(program));
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write("#!/bin/sh\nstubs='" + QFile::encodeName(m_folder)
                     + "'\nname=$(basename \"$0\")\necho \"$name $*\" >> \"$stubs/commands.log\"\n"
                     + body);
        return script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }

    // `key` is a program name, or a program name and its first argument joined by ".".
    void setOutput(const QString &key, const QByteArray &output) const { put("output." + key, output); }
    void setExitCode(const QString &key, int code) const { put("exit." + key, QByteArray::number(code)); }
    void setHanging(const QString &program, bool hanging) const
    {
        if (hanging)
            put("hang." + program, {});
        else
            QFile::remove(QDir(m_folder).filePath("hang." + program));
    }

    QStringList log() const
    {
        QFile file(QDir(m_folder).filePath(QStringLiteral("commands.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    void clearLog() const { QFile::remove(QDir(m_folder).filePath(QStringLiteral("commands.log"))); }
    // Every stub back to an empty answer with exit code 0, and an empty log.
    void reset() const
    {
        const QDir folder(m_folder);
        for (const QString &name : folder.entryList({QStringLiteral("output.*"), QStringLiteral("exit.*"),
                                                     QStringLiteral("hang.*")},
                                                    QDir::Files))
            QFile::remove(folder.filePath(name));
        clearLog();
    }

    const QString &folder() const { return m_folder; }

private:
    static QByteArray standardBody()
    {
        return "if [ -e \"$stubs/hang.$name\" ]; then exec sleep 60; fi\n"
               "for key in \"$name.$1\" \"$name\"; do\n"
               "  if [ -e \"$stubs/output.$key\" ]; then cat \"$stubs/output.$key\"; break; fi\n"
               "done\n"
               "for key in \"$name.$1\" \"$name\"; do\n"
               "  if [ -e \"$stubs/exit.$key\" ]; then exit \"$(cat \"$stubs/exit.$key\")\"; fi\n"
               "done\n"
               "exit 0\n";
    }
    void put(const QString &name, const QByteArray &bytes) const
    {
        QFile file(QDir(m_folder).filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    const QString m_folder;
    const QByteArray m_path;
};
