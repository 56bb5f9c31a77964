#include "common/Common.h"

namespace Common {

namespace {
Globals &Instance()
{
    static Globals globals;
    return globals;
}
} // namespace

Globals &G()
{
    return Instance();
}

void ResetGlobals()
{
    Instance() = Globals{};
}

void InitGlobals()
{
    Globals &g = G();
    g.CRLF = QStringLiteral("\r\n");
    g.CR = QStringLiteral("\r");
    g.LF = QStringLiteral("\n");
    g.TAB = QStringLiteral("\t");
}

} // namespace Common
