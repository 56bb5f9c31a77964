#include "common/Common.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Common::InitGlobals();
    Common::ResetGlobals();
    return 0;
}
