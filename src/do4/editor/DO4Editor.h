#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QString>

class QPlainTextEdit;

// The window of one DO4 document: it holds the document's file and text and is
// listed in the Window menu while it is open.
class DO4Editor : public QMainWindow
{
    Q_OBJECT
public:
    DO4Editor();

    // Takes the file (empty for a new document) and its text in the card
    // encoding, titles the window after the file's place on its card and shows it.
    void ShowData(const QString &f, const QByteArray &text);

    QString mFile; // absolute path; empty for a document never saved
    QByteArray mDataSJIS; // the text as the card holds it
    QString mDataUTF; // the same text decoded

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildControls();
    void AddMenuHandlers();
    void Event_Close();

    QPlainTextEdit *TextEF = nullptr;
};
