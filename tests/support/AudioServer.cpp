/*
 * Runs a private PulseAudio server as a child process inside a temporary directory, so tests play
 * and record sound without touching the machine's own audio. Start checks that pulseaudio, pactl
 * and parec are installed, writes the configuration folders and launches the server with only a
 * unix socket and a null sink. It then polls Answers until pactl can reach the server, and only
 * then points this process at the socket through PULSE_SERVER and PULSE_CLIENTCONFIG.
 * ClientEnvironment gives the same two variables to child clients such as parec. Stop or the
 * destructor end the server.
 */
#include "support/AudioServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <signal.h>
#include <sys/prctl.h>

namespace {

// The child goes with this process, also when a test crashes before its
// destructors run.
void EndWithParent()
{
    // The signal goes out when the thread that started the server ends, not only when the whole
    // process does.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// Reasonable for a server that starts in tens of milliseconds, even on a busy machine.
constexpr int kStartLimitMs = 15000;

// True only when the file opened and every byte was written; a short write counts as failure.
bool WriteText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

AudioServer::AudioServer() = default;

// Terminates, and kills if the server has not ended within 5 s; Stop, unlike this, never kills.
AudioServer::~AudioServer()
{
    if (mServer.state() == QProcess::NotRunning)
        return;
    mServer.terminate();
    if (!mServer.waitForFinished(5000)) {
        mServer.kill();
        mServer.waitForFinished(5000);
    }
}

QString AudioServer::SinkName()
{
    return QStringLiteral("roru_test_sink");
}

QString AudioServer::MonitorName()
{
    return SinkName() + QStringLiteral(".monitor");
}

bool AudioServer::WriteConfiguration()
{
    const QDir dir(mDir.path());
    // mkpath also makes config before config/pulse and succeeds when a folder already exists, so a
    // second Start after Stop passes this step.
    for (const char *sub : {"run", "home", "config/pulse"}) {
        if (!dir.mkpath(QString::fromLatin1(sub)))
            return false;
    }
    // The runtime folder, which holds the socket, is made readable, writable and searchable by its
    // owner only.
    QFile::setPermissions(
        dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The server reads this file instead of the system's, so nothing of the
    // machine's own audio set-up enters the tests.
    return WriteText(dir.filePath("config/pulse/daemon.conf"),
               "daemonize = no\n"
               "system-instance = no\n"
               "exit-idle-time = -1\n"
               "enable-shm = no\n"
               "high-priority = no\n"
               "realtime-scheduling = no\n"
               "flat-volumes = no\n")
        && WriteText(dir.filePath("client.conf"), "autospawn = no\n");
}

QProcessEnvironment AudioServer::ClientEnvironment() const
{
    // Starts from this process's whole environment, so a client keeps everything else it would
    // have had.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QDir dir(mDir.path());
    env.insert(
        QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + dir.filePath("run/native"));
    env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), dir.filePath("client.conf"));
    return env;
}

bool AudioServer::Start()
{
    // Each missing program is reported before anything is made, so a machine without them fails
    // with an install hint rather than a timeout.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) {
        mError = QStringLiteral("the audio server program \"pulseaudio\" is not installed "
                                "(./test installs it)");
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()) {
        mError = QStringLiteral("the audio client programs \"pactl\" and \"parec\" are not "
                                "installed (./test installs them)");
        return false;
    }
    if (!mDir.isValid() || !WriteConfiguration()) {
        mError = QStringLiteral("the audio server's folder cannot be made");
        return false;
    }
    const QDir dir(mDir.path());
    // The server gets the client variables plus its own home, runtime, configuration and state
    // folders, all inside the temporary directory, and no session bus address.
    QProcessEnvironment env = ClientEnvironment();
    env.insert(QStringLiteral("HOME"), dir.filePath("home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath("run"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath("config"));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), dir.filePath("home"));
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir.filePath("run"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    mServer.setProcessEnvironment(env);
    mServer.setChildProcessModifier(EndWithParent);
    // Errors, already limited to the error level, appear on the test's stderr, while stdout is
    // discarded.
    mServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mServer.setStandardOutputFile(QProcess::nullDevice());
    // No default script: only the socket and the null sink, so no module
    // looks for D-Bus, a session or sound hardware. The null sink never
    // rewinds, so its monitor records exactly what was played.
    mServer.start(program,
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--system=false"),
            QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=false"),
            QStringLiteral("--disable-shm=true"), QStringLiteral("--log-level=error"),
            QStringLiteral("--log-target=stderr"),
            QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=")
                + dir.filePath("run/native"),
            QStringLiteral("--load=module-null-sink sink_name=%1 rate=%2 channels=2 norewinds=1")
                .arg(SinkName())
                .arg(kRate)});
    if (!mServer.waitForStarted(kStartLimitMs)) {
        mError = QStringLiteral("the audio server did not start: ") + mServer.errorString();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // Polled every 20 ms. It fails at once with the exit code if the server exits, or after 15 s
    // without an answer.
    while (!Answers()) {
        if (mServer.state() == QProcess::NotRunning) {
            mError = QStringLiteral("the audio server exited with code %1").arg(mServer.exitCode());
            return false;
        }
        if (waited.elapsed() > kStartLimitMs) {
            mError = QStringLiteral("the audio server did not answer on its socket");
            return false;
        }
        QThread::msleep(20);
    }
    // Only after the server answers is this process pointed at it, so anything that opens audio
    // later in the process reaches a live socket.
    const QProcessEnvironment client = ClientEnvironment();
    for (const QString &name :
        {QStringLiteral("PULSE_SERVER"), QStringLiteral("PULSE_CLIENTCONFIG")})
        qputenv(name.toLatin1(), client.value(name).toLocal8Bit());
    return true;
}

// Returns true if the server is already stopped. Otherwise it waits up to 15 s for SIGTERM to work
// and sets Error when it does not.
bool AudioServer::Stop()
{
    if (mServer.state() == QProcess::NotRunning)
        return true;
    mServer.terminate();
    if (mServer.waitForFinished(kStartLimitMs))
        return true;
    mError = QStringLiteral("the audio server did not end");
    return false;
}

bool AudioServer::Answers()
{
    // The socket file is checked first, so pactl is not started before the server has made it. A
    // pactl info that exits normally with code 0 means the server answers.
    if (!QFile::exists(QDir(mDir.path()).filePath("run/native")))
        return false;
    QProcess info;
    info.setProcessEnvironment(ClientEnvironment());
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    return info.waitForFinished(kStartLimitMs) && info.exitStatus() == QProcess::NormalExit
        && info.exitCode() == 0;
}

void AudioServer::PointAtNoServer(const QString &folder)
{
    // Writes a client.conf with autospawn off in the given folder and aims PULSE_SERVER at a
    // socket path there that nothing creates, so clients fail to connect instead of starting a
    // server of their own.
    const QDir dir(folder);
    WriteText(dir.filePath("client.conf"), "autospawn = no\n");
    qputenv("PULSE_SERVER", ("unix:" + dir.filePath("no-server")).toLocal8Bit());
    qputenv("PULSE_CLIENTCONFIG", dir.filePath("client.conf").toLocal8Bit());
}
