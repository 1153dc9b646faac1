#include "platform/DecimalSymbol.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace {

std::optional<char> pinnedSymbol;

const char* SelectedNumericLocale()
{
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return nullptr;
}

char SymbolFromEnvironment()
{
    const char* name = SelectedNumericLocale();
    if (!name)
        return '.';
    locale_t numeric = newlocale(LC_NUMERIC_MASK, name, locale_t(nullptr));
    if (numeric == locale_t(nullptr))
        return '.';
    const char* point = nl_langinfo_l(RADIXCHAR, numeric);
    char symbol = '.';
    // The result file is bytes: only a single-byte printable symbol can stand
    // in it unchanged, anything else falls back to the full stop.
    if (point && point[0] > ' ' && point[0] < 0x7F)
        symbol = point[0];
    freelocale(numeric);
    return symbol;
}

} // namespace

char DecimalSymbol() { return pinnedSymbol ? *pinnedSymbol : SymbolFromEnvironment(); }

void SetDecimalSymbol(std::optional<char> symbol) { pinnedSymbol = symbol; }
