#pragma once

#include <QByteArray>
#include <QString>

// The text of a new DO4 document: 1,418 ASCII characters with CR alone as
// line end. Its jump addresses only hold once the line ends are CR LF.
QString DO4Template();

// The template in the card encoding with CR LF line ends (1,451 bytes): START
// at 44 jumps to "POSE 0" at 289, which jumps to END at 168.
QByteArray NewDocumentText();
