#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A private PulseAudio server with one null sink, for one test process: its
// own runtime folder, socket and configuration, no system or session daemon
// and no autospawn. Start() points this process at it (PULSE_SERVER), so it
// must run before anything in the process opens an audio device.
class AudioServer
{
public:
    static constexpr int kRate = 48000;

    AudioServer();
    ~AudioServer();
    AudioServer(const AudioServer &) = delete;
    AudioServer &operator=(const AudioServer &) = delete;

    // Starts the server and waits until it answers; false with Error() set.
    // After Stop(), starts it again on the same socket.
    bool Start();
    // Ends the server as if it had stopped under the process; false with
    // Error() set when it does not end.
    bool Stop();
    QString Error() const { return mError; }
    // The sink every sound of the process plays on, and its monitor source.
    static QString SinkName();
    static QString MonitorName();
    // What a client process needs to reach the server.
    QProcessEnvironment ClientEnvironment() const;

    // Points this process at a server that does not exist, so it finds no
    // audio output at all; for suites that test the machine without one.
    static void PointAtNoServer(const QString &folder);

private:
    bool WriteConfiguration();
    bool Answers();

    QTemporaryDir mDir;
    QProcess mServer;
    QString mError;
};
