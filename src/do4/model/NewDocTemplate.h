#pragma once

#include <QString>

// The text of a new DO4 document: 1,418 ASCII characters with CR alone as
// line end. Its jump addresses only hold once the line ends are CR LF.
QString DO4Template();
