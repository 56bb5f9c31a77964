#pragma once

#include <QString>

// The default "STARTUP.XML" the Default button of the start-up editor reads:
// the controller's start-up memory image in the card's own form, CR line ends,
// TAB-indented value lines, ending with the jump line, CR, CR.
QString StartupTemplate();
