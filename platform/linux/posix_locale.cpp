// The decimal separator of the user's locale settings (LC_ALL, LC_NUMERIC, LANG).
#include "platform/locale.h"

#include <cstring>
#include <langinfo.h>
#include <locale.h>

char localeDecimalPoint() {
    // A locale object of its own: the process's C locale stays as it is.
    const locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t{});
    if (user == locale_t{}) {
        return '.';
    }
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    // The text is drawn a byte per glyph; a separator of several bytes cannot be shown.
    const char decimalPoint = radix != nullptr && std::strlen(radix) == 1 ? radix[0] : '.';
    freelocale(user);
    return decimalPoint;
}
