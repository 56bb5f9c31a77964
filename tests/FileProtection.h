#pragma once

// A file's access ACL and extended attributes, set and read the way a user
// does (setfacl, getfacl) or through the system calls, for the saves that
// must keep them.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include <sys/xattr.h>

namespace FileProtection {

// The outcome of a tool: its output, or why it failed; `unsupported` when
// the file system keeps no ACLs or attributes there.
struct Run
{
    QString output;
    QString problem;
    bool unsupported = false;
};

inline Run Tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return {QString(),
            program + QStringLiteral(" could not be run (package acl): ") + process.errorString()};
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    if (process.exitCode() != 0)
        return {QString(), errors, errors.contains(QLatin1String("not supported"))};
    return {QString::fromLocal8Bit(process.readAllStandardOutput()), QString()};
}

// Adds `entries` ("u:4321:rw-") to the file's access ACL, or to a folder's
// default ACL.
inline Run SetAcl(const QString &path, const QString &entries, bool folderDefault = false)
{
    QStringList arguments;
    if (folderDefault)
        arguments << QStringLiteral("-d");
    return Tool(QStringLiteral("setfacl"), arguments << QStringLiteral("-m") << entries << path);
}

// The file's access ACL as getfacl shows it, by number and without the
// header: "user::rw-\nuser:4321:rw-\ngroup::r--\nmask::rw-\nother::---\n".
inline QString Acl(const QString &path)
{
    const Run run = Tool(QStringLiteral("getfacl"),
        {QStringLiteral("--omit-header"), QStringLiteral("--numeric"),
            QStringLiteral("--no-effective"), path});
    QString shown = run.problem.isEmpty() ? run.output : run.problem;
    while (shown.endsWith(QLatin1String("\n\n")))
        shown.chop(1);
    return shown;
}

// Sets an extended attribute; "" when set, else the system's reason.
inline QString SetAttribute(const QString &path, const char *name, const QByteArray &value)
{
    if (::setxattr(
            QFile::encodeName(path).constData(), name, value.constData(), size_t(value.size()), 0)
        == 0)
        return QString();
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The value of an extended attribute; "<none>" when the file has none.
inline QByteArray Attribute(const QString &path, const char *name)
{
    QByteArray value(4096, '\0');
    const ssize_t size
        = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    if (size < 0)
        return QByteArrayLiteral("<none>");
    value.truncate(size);
    return value;
}

} // namespace FileProtection
